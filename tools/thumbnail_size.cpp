// SPDX-License-Identifier: MIT
#include "thumbnail_size.h"

#include <algorithm>

ThumbnailSize thumbnailSize(int width, int height, int size) {
    if (width <= size && height <= size) return {width, height};
    const auto scaled = [size](int side, int longer) {
        return std::max(1, static_cast<int>((2LL * side * size + longer) / (2LL * longer)));
    };
    if (width >= height) return {size, std::min(size, scaled(height, width))};
    return {std::min(size, scaled(width, height)), size};
}
