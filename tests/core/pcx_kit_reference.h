// SPDX-License-Identifier: MIT
// The kit's PCX display and exact writer, for the core's PCX tests to hold the core
// against: its own header, in plain types, because the kit's names and the core's
// (PW_OK and the rest) cannot meet in one source file.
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

using KitColor = std::array<uint8_t, 3>;

// What the kit's display shows of a file with its colours kept (PW_NO_REDUCTION).
struct KitPcxPicture {
    int16_t shown = -1;            // pwShowPcx's result (0 is PW_OK)
    bool hasTable = false;         // pwShownColors gave the picture's own table
    uint16_t first = 0;            // the buffer value of the file's index 0
    std::vector<KitColor> colors;  // the table: the file's own colours
    std::vector<uint8_t> values;   // each pixel's value in the buffer, top row first
};

// A headless kit with a scratch folder, as the program starts it.
class KitPcxSession {
public:
    KitPcxSession();
    ~KitPcxSession();
    std::string file(const std::string& name) const;
    // The file shown at the corner of a buffer of its size.
    KitPcxPicture show(const std::string& path, uint32_t width, uint32_t height);
    // The file pwMakePcxExact writes of a width x height picture of these values (top
    // row first) in a buffer of its size, with a table of these colours from entry 0;
    // empty when the kit refused.
    std::vector<uint8_t> makeExact(uint32_t width, uint32_t height, const std::vector<uint8_t>& values,
                                   const std::vector<KitColor>& colors);

private:
    std::unique_ptr<pwtest::Headless> env_;
    int16_t buffer_ = -1;
    void makeBuffer(uint32_t width, uint32_t height);
};

}  // namespace coretest
