// SPDX-License-Identifier: MIT
#include "shown_picture.h"

#include <sstream>

namespace guitest {

// Compares a window screenshot with a reference picture by mapping client pixels back to source
// pixels, then turns the number of mismatches and the first one found, in row order, into a gtest
// result. Colours in the message are printed in hexadecimal without leading zeros.
std::string hex(uint32_t rgb) {
    std::ostringstream out;
    out << std::hex << rgb;
    return out.str();
}

::testing::AssertionResult showsPicture(const Image& shot, int bar, const pwtest::PillowPicture& picture,
                                        int columns, Area area, bool whiteOutside) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0 || shot.height <= bar)
        return ::testing::AssertionFailure() << "no client area to compare";
    size_t wrong = 0;
    std::string first;
    for (int y = 0; y < shot.height - bar; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            // Integer division picks the source pixel: with 4 columns over a width of 8, offsets 0
            // and 1 give 0 and offset 7 gives 3.
            const int sx = inside ? (x - area.left) * columns / width : 0;
            const int sy = inside ? (y - area.top) * picture.height / height : 0;
            if (inside ? sx >= picture.width : !whiteOutside) continue;
            const uint32_t want = inside ? picture.at(sx, sy) : 0xFFFFFF, got = shot.at(x, bar + y);
            // The increment runs only on a mismatch, so the text is built once while the count
            // goes on.
            if (got != want && wrong++ == 0)
                first = "client pixel " + std::to_string(x) + "," + std::to_string(y) + " shows " + hex(got) +
                        (inside ? ", picture pixel " + std::to_string(sx) + "," + std::to_string(sy) + " is "
                                : ", outside the picture, not ") +
                        hex(want);
        }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " wrong client pixels; the first: " << first;
}

}  // namespace guitest
