// SPDX-License-Identifier: MIT
// What the exact writers are checked against: the active buffer's pixels in the colours
// of a picture's own table.
#pragma once

#include <cstdint>
#include <vector>

#include "bmp_pillow.h"
#include "kit/core/pixelwren.h"

namespace pwtest {

// The colours of the buffer's top-left width x height pixels through the table, top row
// first, 0xRRGGBB; a value outside the table gives 0xFF000000, no colour at all.
std::vector<uint32_t> tableColors(int width, int height, const PwColorTable& table);
// Pillow's picture as 0xRRGGBB values, top row first.
std::vector<uint32_t> pillowColors(const PillowPicture& picture);

}  // namespace pwtest
