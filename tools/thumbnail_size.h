// SPDX-License-Identifier: MIT
// The size of a thumbnail.
#pragma once

#include <cstdint>

// The size that fits width x height inside size x size with its aspect ratio kept; a
// picture that fits already keeps its size.
struct ThumbnailSize {
    uint32_t width, height;
};
ThumbnailSize thumbnailSize(uint32_t width, uint32_t height, uint32_t size);
