// SPDX-License-Identifier: MIT
#include "pcx/pcx_unpack.h"

#include <cstring>

namespace pwcore::pcx {

namespace {

// Packed pixels of `bits` bits, the leftmost in the byte's highest bits.
template <unsigned bits>
void unpackPacked(const uint8_t* line, uint32_t width, uint8_t* row) {
    constexpr unsigned perByte = 8 / bits;
    constexpr unsigned mask = (1u << bits) - 1;
    for (uint32_t x = 0; x < width; ++x) {
        const unsigned shift = (perByte - 1 - x % perByte) * bits;
        row[x] = static_cast<uint8_t>((line[x / perByte] >> shift) & mask);
    }
}

void unpackPlanar(const uint8_t* line, uint32_t width, uint32_t planes, uint32_t bytesPerLine, uint8_t* row) {
    for (uint32_t x = 0; x < width; ++x) {
        const uint8_t* byte = line + x / 8;
        const unsigned shift = 7 - x % 8;
        unsigned value = 0;
        for (uint32_t p = 0; p < planes; ++p) value |= ((byte[p * bytesPerLine] >> shift) & 1u) << p;
        row[x] = static_cast<uint8_t>(value);
    }
}

void interleavePlanes(const uint8_t* line, uint32_t width, uint32_t bytesPerLine, uint8_t* row) {
    const uint8_t* red = line;
    const uint8_t* green = red + bytesPerLine;
    const uint8_t* blue = green + bytesPerLine;
    for (uint32_t x = 0; x < width; ++x, row += 3) {
        row[0] = red[x];
        row[1] = green[x];
        row[2] = blue[x];
    }
}

}  // namespace

void unpackLine(const Shape& shape, uint32_t bytesPerLine, const uint8_t* line, uint8_t* row) {
    switch (shape.layout) {
    case Layout::trueColor: interleavePlanes(line, shape.width, bytesPerLine, row); return;
    case Layout::planar: unpackPlanar(line, shape.width, shape.pixelBits, bytesPerLine, row); return;
    case Layout::packed: break;
    }
    switch (shape.pixelBits) {
    case 8: std::memcpy(row, line, shape.width); return;
    case 4: unpackPacked<4>(line, shape.width, row); return;
    case 2: unpackPacked<2>(line, shape.width, row); return;
    default: unpackPacked<1>(line, shape.width, row); return;
    }
}

}  // namespace pwcore::pcx
