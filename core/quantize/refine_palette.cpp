// SPDX-License-Identifier: MIT
// The k-means passes of refinePalette, each one assignment by PaletteSearch and one move.
#include "quantize/refine_palette.h"

#include <array>

#include "quantize/palette_search.h"

namespace pwcore {

namespace {

// Half the weight is added first, so the division rounds to nearest: sum 7 over weight 2 gives (7
// + 1) / 2 = 4. The weight must not be 0.
uint8_t rounded(uint64_t sum, uint64_t weight) { return uint8_t((sum + weight / 2) / weight); }

void assign(const ColorPoint* points, size_t count, const Color* palette, uint16_t entries, uint8_t* entryOf) {
    const PaletteSearch search(palette, entries);
    for (size_t i = 0; i < count; ++i) entryOf[i] = search.nearest(points[i].red, points[i].green, points[i].blue);
}

}  // namespace

bool moveToMeans(const ColorSums* sums, Color* palette, uint16_t entries) {
    bool moved = false;
    for (uint16_t i = 0; i < entries; ++i) {
        const ColorSums& m = sums[i];
        // Besides keeping the entry where it is, this guards the division in rounded().
        if (m.weight == 0) continue;
        const Color to{rounded(m.red, m.weight), rounded(m.green, m.weight), rounded(m.blue, m.weight)};
        // Compared after rounding, so a mean that shifts by less than a step counts as still and
        // lets the passes end early.
        moved |= !(to == palette[i]);
        palette[i] = to;
    }
    return moved;
}

uint64_t refinePalette(const ColorPoint* points, size_t count, int passes, Color* palette, uint16_t entries,
                       uint8_t* entryOf) {
    assign(points, count, palette, entries, entryOf);
    for (int pass = 0; pass < passes; ++pass) {
        std::array<ColorSums, 256> sums{};
        for (size_t i = 0; i < count; ++i) {
            const ColorPoint& p = points[i];
            sums[entryOf[i]].add(p.red, p.green, p.blue, p.weight);
        }
        // With nothing moved, entryOf already matches the palette, so no new assignment is needed.
        if (!moveToMeans(sums.data(), palette, entries)) break;
        // Assigning again after each move keeps entryOf in step with the palette when the passes
        // run out.
        assign(points, count, palette, entries, entryOf);
    }
    uint64_t error = 0;
    for (size_t i = 0; i < count; ++i) {
        const ColorPoint& p = points[i];
        const Color& c = palette[entryOf[i]];
        const int r = p.red - c.red, g = p.green - c.green, b = p.blue - c.blue;
        // The squared distance fits an int; it is widened before the weight multiplies it.
        error += uint64_t(r * r + g * g + b * b) * p.weight;
    }
    return error;
}

}  // namespace pwcore
