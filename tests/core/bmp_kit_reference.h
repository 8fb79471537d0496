// SPDX-License-Identifier: MIT
// The kit's BMP display, full-colour decode and exact writer, for the core's BMP tests
// to hold the core against: its own header, in plain types, because the kit's names and
// the core's (PW_OK and the rest) cannot meet in one source file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pwtest {
class Headless;
}

namespace coretest {

using KitBmpColor = std::array<uint8_t, 3>;

// What the kit's display shows of a file with its colours kept (PW_NO_REDUCTION), in a
// buffer of the file's size.
struct KitBmpPicture {
    int16_t shown = -1;               // pwShowBmp's result (0 is PW_OK)
    uint32_t width = 0, height = 0;
    bool hasTable = false;            // pwShownColors gave the picture's own table
    uint16_t first = 0;               // the buffer value of the file's index 0
    std::vector<KitBmpColor> colors;  // that table
    std::vector<uint8_t> values;      // each pixel's value in the buffer, top row first
};

// A true-colour file as the kit decodes it before fitting it into the palette.
struct KitBmpFullColor {
    bool ok = false;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // top row first
};

// A headless kit with a scratch folder, as the program starts it.
class KitBmpSession {
public:
    KitBmpSession();
    ~KitBmpSession();
    KitBmpPicture show(const std::string& path);
    KitBmpFullColor fullColor(const std::string& path);
    // The file pwMakeBmpExact writes of a width x height picture of these values (top
    // row first) in a buffer of its size, with a table of these colours from entry 0;
    // empty when the kit refused.
    std::vector<uint8_t> makeExact(uint32_t width, uint32_t height, const std::vector<uint8_t>& values,
                                   const std::vector<KitBmpColor>& colors);

private:
    void makeBuffer(uint32_t width, uint32_t height);
    std::unique_ptr<pwtest::Headless> env_;
    int16_t buffer_ = -1;
};

}  // namespace coretest
