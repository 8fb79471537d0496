// SPDX-License-Identifier: MIT
// The image object behind pw_image, and the few things codecs do with images.
// Internal to the core.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixelwren/image.h"

struct pw_image {
    pw_pixels kind;
    uint32_t width;
    uint32_t height;
    size_t stride;
    uint8_t* pixels;
    bool owned;  // pixels came from the core and go with the image
    uint32_t paletteCount;
    pw_color palette[256];
    // Which reader filled the pixels last, and its count of that fill, so that an
    // animation's reader handed back the image it filled can write only what changed;
    // anything that gives the pixels out for writing clears it.
    const void* filledBy = nullptr;
    uint64_t fillMark = 0;
};

namespace pwcore {

inline size_t bytesPerPixel(pw_pixels kind) { return kind == PW_PIXELS_RGB ? 3 : 1; }
inline uint8_t* imageRow(pw_image& image, uint32_t y) { return image.pixels + y * image.stride; }
inline const uint8_t* imageRow(const pw_image& image, uint32_t y) { return image.pixels + y * image.stride; }
// The bytes of pixels in one row (no padding).
inline size_t rowBytes(const pw_image& image) { return image.width * bytesPerPixel(image.kind); }
// Allocates an image the core owns; nullptr when width x height cannot be had.
pw_image* newImage(pw_pixels kind, uint32_t width, uint32_t height);
// Copies src's pixels and palette into dest of the same size, widening indices to RGB
// through src's palette when dest is RGB (an index past the palette shows black).
void copyImage(const pw_image& src, pw_image& dest);
// The highest index any pixel uses (0 for an empty image).
uint8_t highestIndex(const pw_image& image);

}  // namespace pwcore
