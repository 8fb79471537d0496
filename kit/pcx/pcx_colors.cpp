// SPDX-License-Identifier: MIT
#include "pcx_colors.h"

#include <algorithm>

namespace {

constexpr uint32_t kPaletteBlockSize = 769;
constexpr uint8_t kPaletteMarker = 12;

bool sameColor(const ColorTriple& a, const ColorTriple& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool takesVersion(PcxBlockVersions versions, uint8_t version) {
    if (versions == PcxBlockVersions::onlyFive) return version == 5;
    return static_cast<int8_t>(version) >= 5;
}

}  // namespace

ColorTriple* readPcxPaletteBlock(ByteSource& in, const PcxHeader& header, PcxBlockVersions versions) {
    if (!takesVersion(versions, header.version)) return nullptr;
    uint8_t* block = pwState.lineBuffer;
    if (in.tail(block, kPaletteBlockSize) != kPaletteBlockSize || block[0] != kPaletteMarker) return nullptr;
    return reinterpret_cast<ColorTriple*>(block + 1);
}

void pcxHeaderColors(const PcxHeader& header, ColorTriple out[16]) {
    std::copy(header.palette16, header.palette16 + 16, out);
    if (header.bitsPerPixel == 1 && header.planes == 1 && sameColor(out[0], out[1])) {
        out[0] = {0, 0, 0};
        out[1] = {255, 255, 255};
    }
}
