// SPDX-License-Identifier: MIT
// The k-means passes of refinePalette, each one assignment by PaletteSearch and one move.
#include "quantize/refine_palette.h"

#include <array>

#include "quantize/palette_search.h"

namespace pwcore {

namespace {

struct Mean {
    uint64_t weight = 0, red = 0, green = 0, blue = 0;
};

uint8_t rounded(uint64_t sum, uint64_t weight) { return uint8_t((sum + weight / 2) / weight); }

// Moves every entry that some colour is nearest to onto their weighted mean; an entry
// that none is nearest to stays. True when any entry moved.
bool moveToMeans(const std::array<Mean, 256>& means, Color* palette, uint16_t entries) {
    bool moved = false;
    for (uint16_t i = 0; i < entries; ++i) {
        const Mean& m = means[i];
        if (m.weight == 0) continue;
        const Color to{rounded(m.red, m.weight), rounded(m.green, m.weight), rounded(m.blue, m.weight)};
        moved |= !(to == palette[i]);
        palette[i] = to;
    }
    return moved;
}

void assign(const ColorPoint* points, size_t count, const Color* palette, uint16_t entries, uint8_t* entryOf) {
    const PaletteSearch search(palette, entries);
    for (size_t i = 0; i < count; ++i) entryOf[i] = search.nearest(points[i].red, points[i].green, points[i].blue);
}

}  // namespace

void refinePalette(const ColorPoint* points, size_t count, int passes, Color* palette, uint16_t entries,
                   uint8_t* entryOf) {
    assign(points, count, palette, entries, entryOf);
    for (int pass = 0; pass < passes; ++pass) {
        std::array<Mean, 256> means{};
        for (size_t i = 0; i < count; ++i) {
            Mean& m = means[entryOf[i]];
            const ColorPoint& p = points[i];
            m.weight += p.weight, m.red += uint64_t{p.red} * p.weight, m.green += uint64_t{p.green} * p.weight,
                m.blue += uint64_t{p.blue} * p.weight;
        }
        if (!moveToMeans(means, palette, entries)) break;
        assign(points, count, palette, entries, entryOf);
    }
}

}  // namespace pwcore
