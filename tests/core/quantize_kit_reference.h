// SPDX-License-Identifier: MIT
// The kit's fitting of a true-colour BMP file, for the quantizer's tests to hold the core
// against: its own header, in plain types, because the kit's names and the core's
// (PW_OK and the rest) cannot meet in one source file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pwtest {
class Headless;
}

namespace coretest {

// What the kit made of a picture: top row first, width values a row.
struct KitFit {
    int16_t shown = -1;             // pwShowBmp's result (0 is PW_OK)
    std::vector<uint32_t> palette;  // the picture's own table (0xRRGGBB), when shown with its own colours
    std::vector<uint8_t> values;    // each pixel's value in the buffer
    std::vector<uint32_t> shows;    // the colour each pixel shows through the window's palette
};

// A headless kit with a scratch folder, as pwtool starts it.
class KitSession {
public:
    KitSession();
    ~KitSession();
    std::string file(const std::string& name) const;
    // The file shown into a buffer of its size: with ownColors as pwtool converts a
    // true-colour picture (its own 256 colours), else as the window fits it (236 entries
    // from 10 on); dither as pwtool's --dither.
    KitFit showBmp(const std::string& path, uint32_t width, uint32_t height, bool ownColors, bool dither);

private:
    std::unique_ptr<pwtest::Headless> env_;
};

// Writes rows of red, green, blue bytes (top row first) as a 24-bit BMP file.
void writeTrueColorBmp(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);

}  // namespace coretest
