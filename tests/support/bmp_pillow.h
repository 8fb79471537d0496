// SPDX-License-Identifier: MIT
// Pillow as the independent decoder of the tests: the RGB of each file it can read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pwtest {

struct PillowPicture {
    bool ok = false;  // false when Pillow refused the file
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // top row first, three bytes a pixel
    uint32_t at(int x, int y) const {
        size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
    }
};

// True when /usr/bin/python3 can import PIL.
bool havePillow();
// Decodes every file with one Pillow run.
std::vector<PillowPicture> pillowDecode(const std::vector<std::string>& paths);

}  // namespace pwtest

// Skips a test when Pillow is missing, and says so.
#define PW_NEED_PILLOW()                                                                   \
    do {                                                                                   \
        if (!pwtest::havePillow()) GTEST_SKIP() << "Pillow (/usr/bin/python3 -m PIL) is missing"; \
    } while (0)
