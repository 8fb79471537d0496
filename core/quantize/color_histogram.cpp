// SPDX-License-Identifier: MIT
// Counting a picture's distinct colours in an open-addressed table at most half full.
#include "quantize/color_histogram.h"

#include <algorithm>

namespace pwcore {

ColorHistogram::ColorHistogram(const RgbPicture& picture, size_t limit) {
    const size_t most = std::min(limit, size_t{picture.width} * picture.height);
    int bits = 4;
    while ((size_t{1} << bits) < most * 2) ++bits;
    keys_.assign(size_t{1} << bits, 0);
    values_.resize(keys_.size());
    mask_ = keys_.size() - 1;
    shift_ = 32 - bits;
    points_.reserve(most);
    for (uint32_t y = 0; y < picture.height && !full_; ++y)
        full_ = !countRow(picture.pixels + y * picture.stride, picture.width, limit);
}

// A run of one colour (flat areas) is counted at once.
bool ColorHistogram::countRow(const uint8_t* row, uint32_t width, size_t limit) {
    uint32_t x = 0;
    while (x < width) {
        const uint8_t* p = row + size_t{x} * 3;
        const uint32_t k = key(p);
        uint32_t run = 1;
        while (x + run < width && key(p + size_t{run} * 3) == k) ++run;
        const size_t slot = slotOf(k);
        if (keys_[slot] == 0) {
            if (points_.size() == limit) return false;
            keys_[slot] = k;
            values_[slot] = uint32_t(points_.size());
            points_.push_back({p[0], p[1], p[2], 0});
        }
        points_[values_[slot]].weight += run;
        x += run;
    }
    return true;
}

}  // namespace pwcore
