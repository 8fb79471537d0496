// SPDX-License-Identifier: MIT
#include "thumbnail_size.h"

#include <algorithm>

// Fits the longer side to size and rounds the other to nearest, but at least 1: 1000 x 3 at 100
// gives 1600 / 2000 = 0, so 100 x 1.
ThumbnailSize thumbnailSize(uint32_t width, uint32_t height, uint32_t size) {
    if (width <= size && height <= size) return {width, height};
    const auto scaled = [size](uint32_t side, uint32_t longer) {
        return std::max<uint32_t>(1, static_cast<uint32_t>((2 * uint64_t{side} * size + longer) / (2 * uint64_t{longer})));
    };
    if (width >= height) return {size, std::min(size, scaled(height, width))};
    return {std::min(size, scaled(width, height)), size};
}
