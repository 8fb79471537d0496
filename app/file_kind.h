// SPDX-License-Identifier: MIT
// The format of a file told by its content, as the program's arguments and drops open
// it and as pwtool reads its inputs.
#pragma once

#include <string>

// Png: pwtool reads it; the window's menus have no PNG.
enum class FileKind { Bmp, Pcx, Flic, Png, Unknown, Unreadable };

// The format told by the file's first bytes; why, when it is none of them or cannot be read.
FileKind kindOfFile(const std::string& path, std::string& why);
