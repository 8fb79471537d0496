// SPDX-License-Identifier: MIT
#include "pcx_unpack.h"

#include <algorithm>
#include <cstring>

namespace {

// Pixels below 8 bits address the palette entries from 10 on, where their colours go.
constexpr uint8_t kFirstEntry = 10;

// The first plane's bytes: every unpacking but the planar one shows only that plane.
uint32_t firstPlaneBytes(const PcxLine& line) { return std::min(line.kept, line.bytesPerLine); }

// Of count columns from first, how many lie among the first `reach` columns.
uint32_t coveredColumns(uint32_t reach, uint32_t first, uint32_t count) {
    return first >= reach ? 0 : std::min(count, reach - first);
}

void unpack8(const PcxLine& line, uint32_t first, uint32_t count, uint8_t* dest) {
    const uint32_t n = coveredColumns(firstPlaneBytes(line), first, count);
    std::memcpy(dest, line.bytes + first, n);
    std::memset(dest + n, 0, count - n);
}

// Packed pixels of `bits` bits, the leftmost in the byte's highest bits.
template <unsigned bits>
void unpackPacked(const PcxLine& line, uint32_t first, uint32_t count, uint8_t* dest) {
    constexpr unsigned perByte = 8 / bits;
    constexpr unsigned mask = (1u << bits) - 1;
    const uint32_t n = coveredColumns(firstPlaneBytes(line) * perByte, first, count);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t x = first + i;
        const unsigned shift = (perByte - 1 - x % perByte) * bits;
        dest[i] = static_cast<uint8_t>(((line.bytes[x / perByte] >> shift) & mask) + kFirstEntry);
    }
    std::memset(dest + n, kFirstEntry, count - n);
}

// One bit in each of up to four planes, bytesPerLine apart; plane p gives bit p of the
// colour. Files of 2 or 3 planes take the planes they lack as 0.
void unpackPlanar(const PcxLine& line, uint32_t first, uint32_t count, uint8_t* dest) {
    const int present = std::clamp<int>(line.planes, 0, 4);
    const uint32_t n = present == 0 ? 0 : coveredColumns(line.bytesPerLine * 8, first, count);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t x = first + i;
        const uint8_t* byte = line.bytes + x / 8;
        const unsigned shift = 7 - x % 8;
        unsigned value = 0;
        for (int p = 0; p < present; ++p) value |= ((byte[p * line.bytesPerLine] >> shift) & 1u) << p;
        dest[i] = static_cast<uint8_t>(value + kFirstEntry);
    }
    std::memset(dest + n, kFirstEntry, count - n);
}

}  // namespace

PcxUnpacker choosePcxUnpacker(uint8_t bitsPerPixel, int8_t planes) {
    if (bitsPerPixel == 8) return unpack8;
    if (bitsPerPixel == 4) return unpackPacked<4>;
    if (bitsPerPixel == 2) return unpackPacked<2>;
    if (planes == 1) return unpackPacked<1>;
    return unpackPlanar;
}

unsigned pcxPixelBits(uint8_t bitsPerPixel, int8_t planes) {
    if (bitsPerPixel == 8 || bitsPerPixel == 4 || bitsPerPixel == 2) return bitsPerPixel;
    if (planes == 1) return 1;
    return static_cast<unsigned>(std::clamp<int>(planes, 0, 4));
}
