// SPDX-License-Identifier: MIT
// Lloyd's k-means passes over a picture's distinct colours: every entry moves to the mean
// of the colours nearest to it, until none moves or the passes run out. Wu's boxes are
// cut along the 32-level grid of its histogram; these passes let the entries leave it,
// which counts most where the picture has few colours (a 256-colour picture fitted into
// 236). Internal to the core (quantize.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "quantize/color_histogram.h"

namespace pwcore {

// The weighted sums of the colours nearest to one entry, exact in integers so that sums
// made in bands and added in any order agree.
struct ColorSums {
    uint64_t weight = 0, red = 0, green = 0, blue = 0;

    void add(uint32_t r, uint32_t g, uint32_t b, uint64_t w) {
        weight += w, red += r * w, green += g * w, blue += b * w;
    }
    ColorSums& operator+=(const ColorSums& o) {
        weight += o.weight, red += o.red, green += o.green, blue += o.blue;
        return *this;
    }
};

// Moves every entry that some colour is nearest to onto their weighted mean; an entry
// that none is nearest to stays. True when any entry moved.
bool moveToMeans(const ColorSums* sums, Color* palette, uint16_t entries);

// Refines palette[0 .. entries-1] and writes, for each point, the entry nearest to it in
// the final palette; returns the weighted squared error that leaves.
uint64_t refinePalette(const ColorPoint* points, size_t count, int passes, Color* palette, uint16_t entries,
                       uint8_t* entryOf);

}  // namespace pwcore
