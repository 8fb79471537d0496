// SPDX-License-Identifier: MIT
// Where a picture lands in the active buffer and which part of it shows there: the one
// placement and clipping rule of the BMP, PCX and flic decoders. Internal to the kit.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pixelwren.h"

struct Placement {
    int32_t x, y;           // the picture's top-left corner in the buffer; may lie outside it
    int32_t width, height;  // the picture's size
    int32_t bufferWidth, bufferHeight;  // the active buffer's: no pixel goes beyond them
    // The picture's columns and rows that land inside the buffer; the ends are exclusive.
    int32_t firstColumn, endColumn;
    int32_t firstRow, endRow;

    int32_t columns() const { return endColumn - firstColumn; }
    int32_t rows() const { return endRow - firstRow; }
    bool empty() const { return columns() <= 0 || rows() <= 0; }
    // The buffer column and row where the first pixel that shows goes.
    int32_t left() const { return x + firstColumn; }
    int32_t top() const { return y + firstRow; }
};

// A picture of width x height with its top-left corner at the graphics cursor when the
// flags ask for it (PW_AT_CURSOR), else at (x, y), in the active buffer.
inline Placement placeInActiveBuffer(int32_t width, int32_t height, uint16_t flags, int32_t x = 0, int32_t y = 0) {
    Placement p{};
    const bool atCursor = (flags & PW_AT_CURSOR) != 0;
    p.x = atCursor ? pwState.cursorX : x;
    p.y = atCursor ? pwState.cursorY : y;
    p.width = width;
    p.height = height;
    p.bufferWidth = pwState.width;
    p.bufferHeight = pwState.height;
    p.firstColumn = p.x < 0 ? -p.x : 0;
    p.endColumn = std::min(width, p.bufferWidth - p.x);
    p.firstRow = p.y < 0 ? -p.y : 0;
    p.endRow = std::min(height, p.bufferHeight - p.y);
    return p;
}
