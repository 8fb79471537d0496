// SPDX-License-Identifier: MIT
#include "pcx/pcx_unpack.h"

#include <algorithm>
#include <cstring>

namespace pwcore::pcx {

namespace {

// Turns the columns asked for into one index byte or three RGB bytes each. unpackColumns first
// clips the request to form.reach, so that the helpers are given no column past it, then fills the
// rest itself. Indices go through unpackIndices, which picks a loop by layout and depth; true
// colour bypasses it and ignores base.
void unpack8(const uint8_t* line, uint32_t first, uint32_t n, uint8_t base, uint8_t* dest) {
    if (base == 0) {
        std::memcpy(dest, line + first, n);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) dest[i] = static_cast<uint8_t>(line[first + i] + base);
}

// Packed pixels of `bits` bits, the leftmost in the byte's highest bits.
template <unsigned bits>
void unpackPacked(const uint8_t* line, uint32_t first, uint32_t n, uint8_t base, uint8_t* dest) {
    constexpr unsigned perByte = 8 / bits;
    constexpr unsigned mask = (1u << bits) - 1;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t x = first + i;
        // With 2 bits, column 5 is the second pixel of byte 1: perByte is 4 and the shift is (4 -
        // 1 - 1) * 2 = 4, which brings bits 5 and 4 down.
        const unsigned shift = (perByte - 1 - x % perByte) * bits;
        dest[i] = static_cast<uint8_t>(((line[x / perByte] >> shift) & mask) + base);
    }
}

// One bit in each plane, bytesPerLine apart; plane p gives bit p of the index.
void unpackPlanar(const LineForm& form, const uint8_t* line, uint32_t first, uint32_t n, uint8_t base,
                  uint8_t* dest) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t x = first + i;
        const uint8_t* byte = line + x / 8;
        const unsigned shift = 7 - x % 8;
        unsigned value = 0;
        // Bits of 1, 0, 1, 0 in planes 0 to 3 make index 1 + 4 = 5.
        for (uint32_t p = 0; p < form.pixelBits; ++p) value |= ((byte[p * form.bytesPerLine] >> shift) & 1u) << p;
        dest[i] = static_cast<uint8_t>(value + base);
    }
}

void interleavePlanes(const uint8_t* line, uint32_t bytesPerLine, uint32_t first, uint32_t n, uint8_t* dest) {
    const uint8_t* red = line + first;
    const uint8_t* green = red + bytesPerLine;
    const uint8_t* blue = green + bytesPerLine;
    for (uint32_t i = 0; i < n; ++i, dest += 3) {
        dest[0] = red[i];
        dest[1] = green[i];
        dest[2] = blue[i];
    }
}

void unpackIndices(const LineForm& form, const uint8_t* line, uint32_t first, uint32_t n, uint8_t base,
                   uint8_t* dest) {
    if (form.layout == Layout::planar) return unpackPlanar(form, line, first, n, base, dest);
    switch (form.pixelBits) {
    case 8: return unpack8(line, first, n, base, dest);
    case 4: return unpackPacked<4>(line, first, n, base, dest);
    case 2: return unpackPacked<2>(line, first, n, base, dest);
    // One bit, and any depth not named above, ends here.
    default: return unpackPacked<1>(line, first, n, base, dest);
    }
}

}  // namespace

void unpackColumns(const LineForm& form, const uint8_t* line, uint32_t first, uint32_t count, uint8_t base,
                   uint8_t* dest) {
    // Comparing before subtracting keeps the unsigned difference from wrapping. With reach 100,
    // first 90 and count 20, n is 10 and the other 10 columns are filled.
    const uint32_t n = first >= form.reach ? 0 : std::min(count, form.reach - first);
    if (form.layout == Layout::trueColor) {
        interleavePlanes(line, form.bytesPerLine, first, n, dest);
        std::memset(dest + size_t{n} * 3, 0, size_t{count - n} * 3);
        return;
    }
    unpackIndices(form, line, first, n, base, dest);
    std::memset(dest + n, base, count - n);
}

}  // namespace pwcore::pcx
