// SPDX-License-Identifier: MIT
#include "thumbnail.h"

#include <algorithm>
#include <vector>

#include "platform/test_hooks.h"

namespace {

// Row y (0 at the top) of the active buffer, whose rows lie bottom-up.
uint8_t* rowOf(int y) { return pwState.bits + static_cast<uint32_t>(pwState.maxY - y) * pwState.stride; }

// Nearest neighbour: each target pixel takes the source pixel under its centre.
int sourceOf(int target, int targetSize, int sourceSize) {
    return static_cast<int>((2LL * target + 1) * sourceSize / (2LL * targetSize));
}

// Copies the active buffer's width x height picture, scaled, into the buffer thumb.
void scaleInto(int16_t thumb, int width, int height, ThumbnailSize to) {
    std::vector<const uint8_t*> rows(static_cast<size_t>(to.height));
    for (int y = 0; y < to.height; ++y) rows[static_cast<size_t>(y)] = rowOf(sourceOf(y, to.height, height));
    std::vector<int> columns(static_cast<size_t>(to.width));
    for (int x = 0; x < to.width; ++x) columns[static_cast<size_t>(x)] = sourceOf(x, to.width, width);
    pwBufferOpen(thumb);
    for (int y = 0; y < to.height; ++y) {
        const uint8_t* from = rows[static_cast<size_t>(y)];
        uint8_t* row = rowOf(y);
        for (int x = 0; x < to.width; ++x) row[x] = from[columns[static_cast<size_t>(x)]];
    }
}

}  // namespace

bool writeThumbnail(const ToolProgram& program, int size, const std::string& path, std::string& why) {
    PwColorTable table;
    if (!program.ownColors(table)) {
        why = "cannot be written: its own colours are not known";
        return false;
    }
    // The program keeps the sizes as 16 bits; past 32767 they are to be taken as unsigned.
    const int width = static_cast<uint16_t>(app.imageWidth), height = static_cast<uint16_t>(app.imageHeight);
    const ThumbnailSize to = thumbnailSize(width, height, size);
    const int16_t thumb = pwBufferCreate(static_cast<uint16_t>(to.width), static_cast<uint16_t>(to.height));
    if (thumb < 0) {
        why = "cannot be written: no memory for the thumbnail";
        return false;
    }
    scaleInto(thumb, width, height, to);
    platform::clearFileError();
    const int16_t result = pwMakePng(0, static_cast<int16_t>(to.width - 1), 0, static_cast<int16_t>(to.height - 1),
                                     &table, path.c_str());
    pwBufferClose();
    pwBufferFree(thumb);
    pwBufferOpen(app.buffer);
    return ToolProgram::wrote(result, path, why);
}
