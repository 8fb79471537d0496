// SPDX-License-Identifier: MIT
// Independent readers and writers of PCX files for the tests: Pillow through
// /usr/bin/python3, and ImageMagick's convert.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pwtest {

// A picture as colours, rows from the top, 0xRRGGBB each.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Empty when the tool is there; otherwise why it is not, for a skip message.
std::string pillowMissing();
std::string magickMissing();

// Runs a Python program under /usr/bin/python3 with the given arguments; true when it
// ended with status 0.
bool runPython(const std::string& program, const std::vector<std::string>& args);

// The picture as Pillow decodes it; nothing when Pillow refuses the file.
std::optional<RgbPicture> pillowReadPcx(const std::string& path);
// Pillow's indices of a palette, grey or one-bit file (one-bit: 0 or 1, grey: the level).
std::optional<std::vector<uint8_t>> pillowPcxIndices(const std::string& path);
// The picture as ImageMagick decodes it.
std::optional<RgbPicture> magickReadPcx(const std::string& path);
// Runs ImageMagick's convert with these arguments; true on success.
bool runMagick(const std::vector<std::string>& args);

}  // namespace pwtest

// Skip a test when the tool is missing, and say why.
#define PCX_NEED_PILLOW()                                      \
    do {                                                       \
        std::string why_ = pwtest::pillowMissing();            \
        if (!why_.empty()) GTEST_SKIP() << why_;               \
    } while (0)

#define PCX_NEED_MAGICK()                                      \
    do {                                                       \
        std::string why_ = pwtest::magickMissing();            \
        if (!why_.empty()) GTEST_SKIP() << why_;               \
    } while (0)
