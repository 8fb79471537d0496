// SPDX-License-Identifier: MIT
// A decoded true-colour picture and its fitting into the palette: the one path that
// true-colour BMP, PCX and PNG take into the active buffer. Internal to the kit.
#pragma once

#include <cstdint>
#include <memory>

#include "placement.h"
#include "core/quantize/quantize.h"

// The visible part of a picture in full colour: rows of red, green, blue bytes, bottom
// row first (the order of the buffer's rows in memory), all in one allocation.
class FullColorPicture {
public:
    // False when the rows would pass the buffer size limit or cannot be had.
    bool allocate(uint32_t width, uint32_t height);
    uint8_t* rowFromBottom(uint32_t k) { return pixels_.get() + size_t{k} * stride(); }
    uint8_t* rowFromTop(uint32_t y) { return rowFromBottom(height_ - 1 - y); }
    pwcore::RgbPicture picture() const { return {pixels_.get(), width_, height_, stride()}; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

private:
    size_t stride() const { return size_t{width_} * 3; }
    std::unique_ptr<uint8_t[]> pixels_;
    uint32_t width_ = 0, height_ = 0;
};

// Fits the picture, the visible part v, into the palette and draws it there: into the
// 236 entries 10 to 245, or with PW_NO_REDUCTION into 256 values whose table is recorded
// for the exact writers; with PW_KEEP_PALETTE the fitted colours are matched to the
// nearest of the entries 10 to 245 as they stand. PW_DITHER diffuses the error.
void fitFullColor(const FullColorPicture& full, const Placement& v, uint16_t flags);
