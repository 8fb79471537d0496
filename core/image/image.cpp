// SPDX-License-Identifier: MIT
#include "image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pwcore {

// Allocates images, copies them between pixel kinds and finds the highest index in use. newImage()
// gives zeroed pixels in rows without padding, an empty palette and null on failure; the owned
// flag marks the pixels as the core's to release.
pw_image* newImage(pw_pixels kind, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return nullptr;
    const uint64_t stride = uint64_t{width} * bytesPerPixel(kind);
    const uint64_t bytes = stride * height;
    if (bytes > SIZE_MAX / 2) return nullptr;
    auto* image = new (std::nothrow) pw_image{};
    if (!image) return nullptr;
    image->pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (!image->pixels) {
        delete image;
        return nullptr;
    }
    image->kind = kind;
    image->width = width;
    image->height = height;
    image->stride = static_cast<size_t>(stride);
    image->owned = true;
    return image;
}

// Both images must have the same size, and when their kinds differ src must be the indexed one.
void copyImage(const pw_image& src, pw_image& dest) {
    if (src.kind == dest.kind) {
        // Copied row by row because the strides may differ even where the kinds agree.
        for (uint32_t y = 0; y < src.height; ++y) std::memcpy(imageRow(dest, y), imageRow(src, y), rowBytes(src));
        dest.paletteCount = src.paletteCount;
        std::memcpy(dest.palette, src.palette, sizeof src.palette);
        return;
    }
    // Indexed to RGB: one table of 256 colours, black past the palette.
    pw_color table[256] = {};
    // The full 256 entries let any pixel byte be looked up without a range check; paletteCount
    // must not exceed 256.
    std::copy(src.palette, src.palette + src.paletteCount, table);
    for (uint32_t y = 0; y < src.height; ++y) {
        const uint8_t* in = imageRow(src, y);
        uint8_t* out = imageRow(dest, y);
        for (uint32_t x = 0; x < src.width; ++x, out += 3) {
            const pw_color c = table[in[x]];
            out[0] = c.red;
            out[1] = c.green;
            out[2] = c.blue;
        }
    }
}

uint8_t highestIndex(const pw_image& image) {
    uint8_t highest = 0;
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = imageRow(image, y);
        highest = std::max(highest, *std::max_element(row, row + image.width));
    }
    return highest;
}

}  // namespace pwcore
