// SPDX-License-Identifier: MIT
// Checks a screenshot of the program's window against Pillow's picture.
#pragma once

#include <gtest/gtest.h>

#include "support/bmp_pillow.h"
#include "x_session.h"

namespace guitest {

// Where the program pastes, in client-area pixels: [left, right) x [top, bottom).
struct Area {
    int left, top, right, bottom;
};

// True when the client area of the shot (the rows below the menu bar's `bar` rows) shows
// `columns` x picture.height source pixels stretched over `area`, each client pixel the
// colour Pillow gives the picture pixel it stands for. Source columns past the picture's
// width (those by which the buffer's width was raised to a multiple of 4) hold what the
// codec left there, and are not compared. With whiteOutside, every other client pixel
// must be white. The scales should be whole numbers, so that no rounding is in question.
::testing::AssertionResult showsPicture(const Image& shot, int bar, const pwtest::PillowPicture& picture,
                                        int columns, Area area, bool whiteOutside);

std::string hex(uint32_t rgb);

}  // namespace guitest
