// SPDX-License-Identifier: MIT
#include "exact_picture.h"

#include "bmp_fixture.h"

namespace pwtest {

// Turns the active buffer and a Pillow picture into the same form, rows from the top with one
// colour a value, so that a test can compare two vectors directly.
std::vector<uint32_t> tableColors(int width, int height, const PwColorTable& table) {
    std::vector<uint32_t> out;
    out.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = bufferPixel(x, y) - table.first;
            if (i < 0 || i >= table.count) {
                // Real colours leave the top byte 0, so this value can never match one.
                out.push_back(0xFF000000u);
                continue;
            }
            const ColorTriple& c = table.colors[i];
            out.push_back(uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue);
        }
    return out;
}

std::vector<uint32_t> pillowColors(const PillowPicture& picture) {
    std::vector<uint32_t> out;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) out.push_back(picture.at(x, y));
    return out;
}

}  // namespace pwtest
