// SPDX-License-Identifier: MIT
// The picture that a flic's frames draw over one another, kept between frames, and the
// one clip point that every pixel the chunk decoders write goes through: the draw target
// of the shared chunk decoders (flic_chunk_decoding.h) for the core's reader. It keeps
// the rows written since they were last taken, so that a frame handed on can carry only
// those. Internal to the core.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "flic/flic_chunk_decoding.h"
#include "flic/flic_chunk_in.h"

namespace pwcore::flic {

class Canvas {
public:
    // width x height pixels of 0, all rows changed; false when they cannot be had.
    bool allocate(uint32_t width, uint32_t height);
    void clear() {
        std::memset(pixels_.get(), 0, static_cast<size_t>(width_ * height_));
        changedAll();
    }
    int64_t width() const { return width_; }
    int64_t height() const { return height_; }
    const uint8_t* line(uint32_t y) const { return pixels_.get() + static_cast<size_t>(y * width_); }

    // The rows [first, end) written since the last call; none when first >= end.
    struct Rows {
        int64_t first, end;
    };
    Rows takeChanged() {
        const Rows rows = changed_;
        changed_ = {height_, 0};
        return rows;
    }
    void changedAll() { changed_ = {0, height_}; }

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
        changed_.first = std::min(changed_.first, y);
        changed_.end = std::max(changed_.end, y + 1);
        return {pixels_.get() + static_cast<size_t>(y) * width_ + first, before, count, n - before - count};
    }

    // The draw target's writes, all through clip. A row is its number; a run that the
    // data cuts short draws what came of it.
    using Row = int64_t;
    Row row(int64_t y) const { return y; }
    void copy(ChunkIn& in, Row y, int64_t x, uint32_t n) {
        const Run run = clip(y, x, n);
        in.skip(run.before);
        if (run.count) in.copy(run.at, run.count);
        in.skip(run.after);
    }
    void fill(Row y, int64_t x, uint8_t value, uint32_t n) {
        const Run run = clip(y, x, n);
        if (run.count) std::memset(run.at, value, run.count);
    }
    void fillPairs(Row y, int64_t x, const uint8_t* pair, uint32_t n) {
        const Run run = clip(y, x, n);
        for (uint64_t j = 0; j < run.count; ++j) run.at[j] = pair[(run.before + j) & 1];
    }
    void copyRow(ChunkIn& in, int64_t y, uint32_t n) { copy(in, y, 0, n); }
    void putLast(Row y, uint8_t value) { fill(y, width_ - 1, value, 1); }
    RunRow runRow() const { return {runRow_.get(), nullptr, nullptr}; }
    bool placeRun(int64_t y, int64_t filled, bool) {
        const Run run = clip(y, 0, static_cast<uint64_t>(filled));
        if (run.count) std::memcpy(run.at, runRow_.get(), run.count);
        return true;
    }

private:
    std::unique_ptr<uint8_t[]> pixels_;
    std::unique_ptr<uint8_t[]> runRow_;  // a byte-run row as it is assembled
    int64_t width_ = 0, height_ = 0;
    Rows changed_{0, 0};
};

}  // namespace pwcore::flic
