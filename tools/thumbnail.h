// SPDX-License-Identifier: MIT
// pwtool thumbnail: a small PNG of a picture or of a flic's first frame, for file managers.
#pragma once

#include <string>

#include "thumbnail_size.h"
#include "tool_program.h"

// Writes the picture the program shows, scaled to fit size, with its own colours, as the
// PNG path. why: the reason when nothing was written.
bool writeThumbnail(const ToolProgram& program, int size, const std::string& path, std::string& why);
