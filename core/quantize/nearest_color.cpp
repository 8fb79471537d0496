// SPDX-License-Identifier: MIT
// Filling a cell's short list of candidate palette entries for NearestColor.
#include "quantize/nearest_color.h"

namespace pwcore {

namespace {

constexpr int kCellCount = 32 * 32 * 32;

// Squared distances from one palette channel value to the nearest and farthest values
// of the cell's range lo..lo+7.
struct Reach {
    int nearest, farthest;
};

Reach reach(int value, int lo) {
    const int hi = lo + 7;
    const int inside = value < lo ? lo - value : value > hi ? value - hi : 0;
    const int far = value - lo > hi - value ? value - lo : hi - value;
    return {inside * inside, far * far};
}

}  // namespace

NearestColor::NearestColor(const Color* palette, uint16_t count)
    : count_(count), cells_(kCellCount),
      candidates_(std::make_unique_for_overwrite<uint8_t[]>(size_t{kCellCount} * count)) {
    for (uint16_t i = 0; i < count; ++i)
        red_[i] = palette[i].red, green_[i] = palette[i].green, blue_[i] = palette[i].blue;
}

const NearestColor::Cell& NearestColor::fill(int red, int green, int blue) {
    const int r0 = red & ~7, g0 = green & ~7, b0 = blue & ~7;
    int nearest[256];
    int bestFarthest = 1 << 30;
    for (uint16_t i = 0; i < count_; ++i) {
        const Reach r = reach(red_[i], r0), g = reach(green_[i], g0), b = reach(blue_[i], b0);
        nearest[i] = r.nearest + g.nearest + b.nearest;
        const int farthest = r.farthest + g.farthest + b.farthest;
        if (farthest < bestFarthest) bestFarthest = farthest;
    }
    Cell& cell = cells_[size_t((red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3))];
    cell.start = used_;
    uint8_t* out = candidates_.get() + used_;
    for (uint16_t i = 0; i < count_; ++i)
        if (nearest[i] <= bestFarthest) out[cell.count++] = uint8_t(i);
    used_ += cell.count;
    return cell;
}

}  // namespace pwcore
