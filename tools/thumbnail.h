// pwtool thumbnail: a small PNG of a picture or of a flic's first frame, for file managers.
#pragma once

#include <string>

#include "tool_program.h"

// The size that fits width x height inside size x size with its aspect ratio kept; a
// picture that fits already keeps its size.
struct ThumbnailSize {
    int width, height;
};
ThumbnailSize thumbnailSize(int width, int height, int size);

// Writes the picture the program shows, scaled to fit size, with its own colours, as the
// PNG path. why: the reason when nothing was written.
bool writeThumbnail(const ToolProgram& program, int size, const std::string& path, std::string& why);
