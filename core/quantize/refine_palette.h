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

// Refines palette[0 .. entries-1] and writes, for each point, the entry nearest to it in
// the final palette.
void refinePalette(const ColorPoint* points, size_t count, int passes, Color* palette, uint16_t entries,
                   uint8_t* entryOf);

}  // namespace pwcore
