// SPDX-License-Identifier: MIT
// A picture mapped onto a given palette. The core's quantizer chooses its own palette and
// its C interface has no entry that maps onto the caller's, so the nearest-colour rule
// of its search (least squared distance in red, green and blue, the first of equals) is
// kept here, over the few distinct colours a picture has, each looked up once.
#include <unordered_map>

#include "picture_colors.h"

namespace palettes {

namespace {

uint32_t packed(pw_color c) { return uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue; }

uint8_t nearestEntry(const Palette& palette, pw_color c) {
    size_t best = 0;
    int bestDistance = 1 << 30;
    for (size_t k = 0; k < palette.colors.size(); ++k) {
        const int r = c.red - palette.colors[k].red, g = c.green - palette.colors[k].green,
                  b = c.blue - palette.colors[k].blue;
        const int d = r * r + g * g + b * b;
        if (d < bestDistance) bestDistance = d, best = k;
    }
    return static_cast<uint8_t>(best);
}

pw_color colorAt(const uint8_t* row, uint32_t x, bool rgb, const pw_color* table, uint32_t count) {
    if (rgb) return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    return row[x] < count ? table[row[x]] : pw_color{0, 0, 0};
}

}  // namespace

CoreImage mappedOnto(const pw_image* picture, const Palette& palette, size_t& inexact) {
    const uint32_t width = pw_image_width(picture), height = pw_image_height(picture);
    pw_image* made = nullptr;
    if (pw_image_create(&made, PW_PIXELS_INDEXED, width, height) != PW_OK) return nullptr;
    CoreImage mapped(made);
    const auto count = static_cast<uint32_t>(palette.colors.size());
    if (pw_image_set_palette(made, palette.colors.data(), count) != PW_OK) return nullptr;
    std::unordered_map<uint32_t, uint8_t> entryOf;
    // The first entry of each colour wins: it goes in first.
    for (uint32_t k = count; k-- > 0;) entryOf[packed(palette.colors[k])] = static_cast<uint8_t>(k);
    const size_t exact = entryOf.size();
    uint32_t tableCount = 0;
    const pw_color* table = pw_image_palette(picture, &tableCount);
    const bool rgb = pw_image_kind(picture) == PW_PIXELS_RGB;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* from = pw_image_const_pixels(picture) + size_t{y} * pw_image_stride(picture);
        uint8_t* to = pw_image_pixels(made) + size_t{y} * pw_image_stride(made);
        for (uint32_t x = 0; x < width; ++x) {
            const pw_color c = colorAt(from, x, rgb, table, tableCount);
            const auto [at, added] = entryOf.try_emplace(packed(c), 0);
            if (added) at->second = nearestEntry(palette, c);
            to[x] = at->second;
        }
    }
    inexact = entryOf.size() - exact;
    return mapped;
}

}  // namespace palettes
