// SPDX-License-Identifier: MIT
// The picture of a deep-colour flic (15, 16 or 24 bits a pixel), kept between frames in
// the file's own pixel bytes, since byte-run chunks count bytes, not pixels: 15 and 16
// bits as little-endian words (5-5-5 or 5-6-5), 24 bits as blue, green, red. Every write
// of the deep chunk decoders goes through its clip; it keeps the rows written since they
// were last taken, and gives rows as red, green and blue. Internal to the core.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "flic/flic_canvas.h"
#include "flic/flic_chunk_in.h"

namespace pwcore::flic {

class DeepCanvas {
public:
    // width x height black pixels of depth 15, 16 or 24, all rows changed; false when
    // they cannot be had.
    bool allocate(uint32_t width, uint32_t height, uint32_t depth);
    void clear() {
        std::memset(pixels_.get(), 0, static_cast<size_t>(rowBytes() * height_));
        changedAll();
    }
    int64_t width() const { return width_; }
    int64_t height() const { return height_; }
    uint32_t bytesPerPixel() const { return bytesPerPixel_; }
    int64_t rowBytes() const { return width_ * bytesPerPixel_; }

    Canvas::Rows takeChanged() {
        const Canvas::Rows rows = changed_;
        changed_ = {height_, 0};
        return rows;
    }
    void changedAll() { changed_ = {0, height_}; }

    // Row y (inside the picture) whole, for a chunk that writes every byte of it.
    uint8_t* row(int64_t y) {
        markChanged(y);
        return pixels_.get() + static_cast<size_t>(y * rowBytes());
    }
    // n pixels of the chunk from column x of row y; those outside the picture are read
    // and dropped.
    void copy(ChunkIn& in, int64_t y, int64_t x, uint64_t n) {
        const Canvas::Run run = clip(y, x, n);
        in.skip(run.before * bytesPerPixel_);
        if (run.count) in.copy(run.at, run.count * bytesPerPixel_);
        in.skip(run.after * bytesPerPixel_);
    }
    // n pixels of one value (bytesPerPixel bytes at pixel) from column x of row y.
    void fill(int64_t y, int64_t x, const uint8_t* pixel, uint64_t n) {
        const Canvas::Run run = clip(y, x, n);
        for (uint64_t j = 0; j < run.count; ++j) std::memcpy(run.at + j * bytesPerPixel_, pixel, bytesPerPixel_);
    }
    // Row y as width pixels of red, green and blue.
    void rgbLine(uint32_t y, uint8_t* out) const;

private:
    void markChanged(int64_t y) {
        changed_.first = std::min(changed_.first, y);
        changed_.end = std::max(changed_.end, y + 1);
    }
    // As Canvas::clip, in pixels; at points to bytes.
    Canvas::Run clip(int64_t y, int64_t x, uint64_t n) {
        if (y < 0 || y >= height_ || x >= width_ || x + static_cast<int64_t>(n) <= 0) return {nullptr, n, 0, 0};
        const uint64_t before = x < 0 ? static_cast<uint64_t>(-x) : 0;
        const int64_t first = x < 0 ? 0 : x;
        const uint64_t count = std::min<uint64_t>(n - before, static_cast<uint64_t>(width_ - first));
        markChanged(y);
        uint8_t* at = pixels_.get() + static_cast<size_t>(y * rowBytes() + first * bytesPerPixel_);
        return {at, before, count, n - before - count};
    }

    std::unique_ptr<uint8_t[]> pixels_;
    int64_t width_ = 0, height_ = 0;
    uint32_t depth_ = 24, bytesPerPixel_ = 3;
    Canvas::Rows changed_{0, 0};
};

}  // namespace pwcore::flic
