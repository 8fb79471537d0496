// SPDX-License-Identifier: MIT
// How an indexed picture goes into a PNG, for the core's writer and the kit's alike, so
// that the same picture and palette give the same bytes through either: the fewest bits
// that hold the highest index used (1, 2, 4 or 8) and a PLTE of that many entries; the
// rows then go through png_assemble.h. Pure: no state, no I/O.
#pragma once

#include <cstdint>

namespace pwcore {

// A PNG's side is at most 2^31 - 1 pixels.
inline constexpr uint32_t kPngMostSide = 0x7FFFFFFFu;

inline int pngBitsFor(uint8_t highest) { return highest < 2 ? 1 : highest < 4 ? 2 : highest < 16 ? 4 : 8; }

struct IndexedPngLayout {
    uint32_t width, height;
    int bits;
    uint16_t entries;  // of the PLTE: the highest index used, and one
};

inline IndexedPngLayout indexedPngLayout(uint32_t width, uint32_t height, uint8_t highest) {
    return {width, height, pngBitsFor(highest), static_cast<uint16_t>(highest + 1u)};
}

}  // namespace pwcore
