// SPDX-License-Identifier: MIT
// Sorting the palette once, then the outward search of PaletteSearch.
#include "quantize/palette_search.h"

#include <algorithm>
#include <numeric>

namespace pwcore {

namespace {

uint8_t channel(const Color& c, int axis) { return axis == 0 ? c.red : axis == 1 ? c.green : c.blue; }

// The channel with the largest spread between its lowest and highest value. Only a larger spread
// replaces the choice, so ties go to the earlier channel, and starting at -1 lets a palette of one
// colour (spread 0) settle on red.
int widestChannel(const Color* palette, uint16_t count) {
    int best = 0, bestRange = -1;
    for (int axis = 0; axis < 3; ++axis) {
        int lo = 255, hi = 0;
        for (uint16_t i = 0; i < count; ++i) {
            const int value = channel(palette[i], axis);
            lo = std::min(lo, value), hi = std::max(hi, value);
        }
        if (hi - lo > bestRange) best = axis, bestRange = hi - lo;
    }
    return best;
}

}  // namespace

PaletteSearch::PaletteSearch(const Color* palette, uint16_t count)
    : axis_(widestChannel(palette, count)), count_(count) {
    uint8_t order[256];
    std::iota(order, order + count, uint8_t{0});
    // Stable, so entries equal along the axis keep their palette order.
    std::stable_sort(order, order + count,
                     [&](uint8_t a, uint8_t b) { return channel(palette[a], axis_) < channel(palette[b], axis_); });
    for (uint16_t at = 0; at < count; ++at) {
        const Color& c = palette[order[at]];
        entry_[at] = order[at];
        key_[at] = channel(c, axis_), red_[at] = c.red, green_[at] = c.green, blue_[at] = c.blue;
    }
}

// Splits the sorted places at the colour's key: `up` starts at the first key not below it, `down`
// just before. With keys 10, 40, 90 and key 50, `up` is 2 and `down` 1. Needs at least one entry.
uint8_t PaletteSearch::nearest(int red, int green, int blue) const {
    const int key = axis_ == 0 ? red : axis_ == 1 ? green : blue;
    int up = int(std::lower_bound(key_, key_ + count_, key) - key_), down = up - 1;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry looked at is
    // always taken.
    int best = 1 << 30, bestAt = up < count_ ? up : down;
    // Each side stops once its entries differ along the axis by more than the best so far.
    while (up < count_ || down >= 0) {
        if (up < count_) {
            const int along = key_[up] - key;
            // The gap along the axis is one term of the full distance, and it only grows further
            // out. With best 50, a gap of 8 gives 64 and closes this side for good.
            if (along * along >= best) {
                up = count_;
            } else {
                // An equal distance does not replace the best, so among equals the first one met
                // wins, not the lowest palette index.
                if (const int d = distance(up, red, green, blue); d < best) best = d, bestAt = up;
                ++up;
            }
        }
        if (down >= 0) {
            const int along = key - key_[down];
            if (along * along >= best) {
                down = -1;
            } else {
                if (const int d = distance(down, red, green, blue); d < best) best = d, bestAt = down;
                --down;
            }
        }
    }
    return entry_[bestAt];
}

}  // namespace pwcore
