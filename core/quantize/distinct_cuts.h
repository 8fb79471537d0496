// SPDX-License-Identifier: MIT
// Wu's criterion applied to a picture's distinct colours themselves instead of the cells
// of a 32-level grid: the group whose squared error is largest is cut in two along the
// channel and at the place that removes the most of it. A grid cell holds up to 512
// colours that Wu's boxes cannot part; a picture of a few hundred colours (256 fitted into
// 236) needs them parted. It sorts a group three ways at every cut, so it serves only
// pictures of few colours. Internal to the core (quantize.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "quantize/color_histogram.h"

namespace pwcore {

// Writes at most `colors` (1 to 256) colours, the mean of each group, and returns how
// many. Reorders `points`.
uint16_t cutDistinctColors(std::vector<ColorPoint>& points, uint16_t colors, Color* palette);

}  // namespace pwcore
