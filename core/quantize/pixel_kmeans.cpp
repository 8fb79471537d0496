// SPDX-License-Identifier: MIT
// The passes of refineOverPixels: the nearest entry of every pixel by bands, with each
// band's sums kept apart until all are done.
#include "quantize/pixel_kmeans.h"

#include <array>
#include <vector>

#include "quantize/nearest_color.h"
#include "quantize/refine_palette.h"
#include "quantize/row_bands.h"

namespace pwcore {

namespace {

using BandSums = std::array<ColorSums, 256>;

uint32_t packed(const uint8_t* p) { return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]; }

// Rows [first, end) to their nearest entries; with `sums`, each entry's pixels added up.
// A pixel of the colour of the one before it (flat areas) skips the search.
void mapRows(const RgbPicture& picture, const NearestColor& nearest, uint32_t first, uint32_t end, uint8_t* indices,
             size_t indexStride, ColorSums* sums) {
    for (uint32_t y = first; y < end; ++y) {
        const uint8_t* p = picture.pixels + y * picture.stride;
        uint8_t* out = indices + y * indexStride;
        uint32_t last = packed(p);
        uint8_t lastIndex = nearest.findFilled(p[0], p[1], p[2]);
        for (uint32_t x = 0; x < picture.width; ++x, p += 3) {
            if (const uint32_t rgb = packed(p); rgb != last) last = rgb, lastIndex = nearest.findFilled(p[0], p[1], p[2]);
            out[x] = lastIndex;
            if (sums) sums[lastIndex].add(p[0], p[1], p[2], 1);
        }
    }
}

}  // namespace

void mapToNearest(const RgbPicture& picture, const Color* palette, uint16_t entries, unsigned bands,
                  uint8_t* indices, size_t indexStride) {
    NearestColor nearest(palette, entries);
    nearest.prepareFor(picture, bands);
    forEachBand(picture.height, bands, [&](uint32_t first, uint32_t end, unsigned) {
        mapRows(picture, nearest, first, end, indices, indexStride, nullptr);
    });
}

void refineOverPixels(const RgbPicture& picture, int passes, unsigned bands, Color* palette, uint16_t entries,
                      uint8_t* indices, size_t indexStride) {
    std::vector<BandSums> sums(bands);
    for (int pass = 0; pass < passes; ++pass) {
        NearestColor nearest(palette, entries);
        nearest.prepareFor(picture, bands);
        forEachBand(picture.height, bands, [&](uint32_t first, uint32_t end, unsigned band) {
            sums[band].fill({});
            mapRows(picture, nearest, first, end, indices, indexStride, sums[band].data());
        });
        for (unsigned band = 1; band < bands; ++band)
            for (uint16_t i = 0; i < entries; ++i) sums[0][i] += sums[band][i];
        if (!moveToMeans(sums[0].data(), palette, entries)) return;  // the indices are of this palette
    }
    mapToNearest(picture, palette, entries, bands, indices, indexStride);
}

}  // namespace pwcore
