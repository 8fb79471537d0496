// SPDX-License-Identifier: MIT
// The distinct colours of a true-colour picture with how many pixels have each, as long
// as there are not too many of them to hold. Internal to the core (quantize.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "quantize/quantize.h"

namespace pwcore {

struct ColorPoint {
    uint8_t red, green, blue;
    uint64_t weight;  // pixels of this colour
};

class ColorHistogram {
public:
    // Counts the picture's colours; gives up (full() true) past `limit` distinct ones.
    ColorHistogram(const RgbPicture& picture, size_t limit);

    bool full() const { return full_; }
    // In the order they first appear in the picture.
    const std::vector<ColorPoint>& points() const { return points_; }
    // The place in points() of a colour the picture has.
    uint32_t indexOf(const uint8_t* rgb) const { return values_[slotOf(key(rgb))]; }

private:
    static uint32_t key(const uint8_t* rgb) {
        return (uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]) + 1;  // 0 marks a free slot
    }
    size_t slotOf(uint32_t k) const {
        size_t slot = (k * 2654435761u) >> shift_;
        while (keys_[slot] != k && keys_[slot] != 0) slot = (slot + 1) & mask_;
        return slot;
    }
    bool countRow(const uint8_t* row, uint32_t width, size_t limit);

    std::vector<uint32_t> keys_, values_;
    std::vector<ColorPoint> points_;
    size_t mask_ = 0;
    int shift_ = 0;
    bool full_ = false;
};

}  // namespace pwcore
