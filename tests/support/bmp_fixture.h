// SPDX-License-Identifier: MIT
// Small BMP files made by code for the tests: a picture of palette indices laid out as
// a real file would store it, with the header fields a test wants to bend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/core/pixelwren.h"

namespace pwtest {

struct BmpFixture {
    uint16_t headerSize = 40;  // 12: the short form; 108, 124: longer long forms
    int32_t width = 0;
    int32_t height = 0;  // the stored height; negative for a top-down file
    uint16_t bitsPerPixel = 8;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<ColorTriple> colors;  // the colour table, in file order
    uint32_t gap = 0;                  // bytes of 0 between the colour table and the pixels
    // Indices, top row first, width per row; packed bottom-up with 0 padding.
    std::vector<uint8_t> pixels;
    // Pixel data stored as it is (run-length data, true-colour rows), in place of pixels.
    std::vector<uint8_t> stored;

    uint32_t dataOffset() const;
    uint32_t paddedRow() const;
    std::vector<uint8_t> bytes() const;
};

// A picture whose index at (x, y) is given by a rule.
template <typename Rule>
std::vector<uint8_t> indices(int width, int height, Rule rule) {
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(static_cast<uint8_t>(rule(x, y)));
    return out;
}

// n distinct colours, far enough apart that colour reduction would keep them all.
std::vector<ColorTriple> distinctColors(int n);

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::string& path);

// Little-endian fields of a byte vector.
uint16_t le16At(const std::vector<uint8_t>& bytes, size_t offset);
uint32_t le32At(const std::vector<uint8_t>& bytes, size_t offset);

// The colour the active buffer's pixel (x, y) shows: its palette entry, 0xRRGGBB.
uint32_t bufferColor(int x, int y);
uint8_t bufferPixel(int x, int y);

}  // namespace pwtest
