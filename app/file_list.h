// SPDX-License-Identifier: MIT
// The files named on the command line or dropped on the window: one of them is the
// current one, and Page Down and Page Up step through the others.
#pragma once

#include <string>
#include <vector>

#include "commands.h"

// Opens a file as the Open of its format's menu does, the format told by its content;
// a file of none of the three, or one that cannot be read, gets a stop box of its own.
CommandResult OpenByContent(const std::string& path);

// A new list, its first file the current one (not opened yet).
void SetFileList(std::vector<std::string> files);
// Opens the file `step` places on from the current one, going round at the ends; step 0
// opens the current one. Does nothing (an empty Done result) for an empty list, or for a
// step away from the only file.
CommandResult OpenListedFile(int step);
