// SPDX-License-Identifier: MIT
// Choosing the palette of a true-colour picture by Wu's method: a 32-level histogram with
// its moments summed into cumulative tables, so that the sums over any box come from
// eight corners, then repeated cuts of the box whose variance is largest where the cut
// removes the most of it. Internal to the core (quantize.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "quantize/color_histogram.h"
#include "quantize/quantize.h"

namespace pwcore {

// Writes at most `colors` (1 to 256) colours, the mean of each box, and returns how many;
// never more than the picture's occupied histogram cells.
uint16_t chooseWuPalette(const RgbPicture& picture, uint16_t colors, Color* palette);
// The same from a picture's distinct colours and their pixel counts.
uint16_t chooseWuPalette(const ColorPoint* points, size_t count, uint16_t colors, Color* palette);

}  // namespace pwcore
