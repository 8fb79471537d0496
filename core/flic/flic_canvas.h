// SPDX-License-Identifier: MIT
// The picture that a flic's frames draw over one another, kept between frames, and the
// one clip point that every pixel the chunk decoders write goes through. Internal to the core.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "flic/flic_chunk_in.h"

namespace pwcore::flic {

class Canvas {
public:
    // width x height pixels of 0; false when they cannot be had.
    bool allocate(uint32_t width, uint32_t height);
    void clear() { std::memset(pixels_.get(), 0, static_cast<size_t>(width_ * height_)); }
    int64_t width() const { return width_; }
    int64_t height() const { return height_; }
    const uint8_t* row(uint32_t y) const { return pixels_.get() + static_cast<size_t>(y * width_); }

    // A run of n pixels at column x of row y, narrowed to the picture: `before` pixels of
    // it lie left of the picture, `count` inside from `at`, `after` right of it. A run on
    // a row outside, or wholly beside the picture, has count 0 and `at` null.
    struct Run {
        uint8_t* at;
        uint64_t before, count, after;
    };
    Run clip(int64_t y, int64_t x, uint64_t n) {
        if (y < 0 || y >= height_ || x >= width_ || x + static_cast<int64_t>(n) <= 0) return {nullptr, n, 0, 0};
        const uint64_t before = x < 0 ? static_cast<uint64_t>(-x) : 0;
        const int64_t first = x < 0 ? 0 : x;
        const uint64_t count = std::min<uint64_t>(n - before, static_cast<uint64_t>(width_ - first));
        return {pixels_.get() + static_cast<size_t>(y) * width_ + first, before, count, n - before - count};
    }

    // The writes of the chunk decoders, all through clip: n bytes of the chunk, n times
    // one value, n pixels of a repeated pair (pair[0] at x).
    void copyFrom(ChunkIn& in, int64_t y, int64_t x, uint64_t n) {
        const Run run = clip(y, x, n);
        in.skip(run.before);
        if (run.count) in.copy(run.at, run.count);
        in.skip(run.after);
    }
    void fill(int64_t y, int64_t x, uint8_t value, uint64_t n) {
        const Run run = clip(y, x, n);
        if (run.count) std::memset(run.at, value, run.count);
    }
    void fillPairs(int64_t y, int64_t x, const uint8_t* pair, uint64_t n) {
        const Run run = clip(y, x, n);
        for (uint64_t j = 0; j < run.count; ++j) run.at[j] = pair[(run.before + j) & 1];
    }

private:
    std::unique_ptr<uint8_t[]> pixels_;
    int64_t width_ = 0, height_ = 0;
};

}  // namespace pwcore::flic
