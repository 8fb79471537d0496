// SPDX-License-Identifier: MIT
// Small PCX files built byte by byte for the tests, and the pixels the kit made of them.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/core/pixelwren.h"

namespace pwtest {

// A PCX file under construction: a header, the encoded image data as given, and an
// optional palette block at the end.
struct PcxFixture {
    PcxHeader header{};
    std::vector<uint8_t> data;     // run-length data, exactly as it goes in the file
    std::vector<uint8_t> tail;     // bytes after the data (a palette block, for instance)

    // A width x height picture with the window at (x0, y0); bytesPerLine is the width's
    // bytes rounded up to an even number.
    PcxFixture(int width, int height, int bitsPerPixel = 8, int planes = 1, int version = 5,
               int x0 = 0, int y0 = 0);
    // Appends lines of bytes, each byte as a run of one (0xC1, byte), so that the data
    // does not depend on how the kit encodes.
    PcxFixture& lines(const std::vector<uint8_t>& bytes);
    PcxFixture& raw(std::initializer_list<int> bytes);
    // The 769-byte block: marker, then 256 colours.
    PcxFixture& paletteBlock(const std::vector<ColorTriple>& colors, uint8_t marker = 12);
    std::vector<uint8_t> bytes() const;
    std::string save(const std::string& path) const;
};

// 256 colours that differ from each other: entry i is (i, 255 - i, i * 7).
std::vector<ColorTriple> distinctColors();

// Row y (from the top) of the active buffer, `count` pixels from column 0.
std::vector<uint8_t> bufferRow(int y, int count);
// The colour that the kit's palette gives entry `index`, 0xRRGGBB.
uint32_t paletteColor(uint8_t index);

std::vector<uint8_t> readFile(const std::string& path);

// While it lives, files of the process may grow to at most `bytes` bytes; a write past
// that fails instead of raising a signal. A way to make writes fall short.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

}  // namespace pwtest
