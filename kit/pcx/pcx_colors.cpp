// SPDX-License-Identifier: MIT
#include "pcx_colors.h"

#include "pcx/pcx_palette.h"

namespace {

bool takesVersion(PcxBlockVersions versions, uint8_t version) {
    if (versions == PcxBlockVersions::onlyFive) return version == pwcore::pcx::kBlockVersion;
    return static_cast<int8_t>(version) >= pwcore::pcx::kBlockVersion;
}

}  // namespace

ColorTriple* readPcxPaletteBlock(ByteSource& in, const pwcore::pcx::Header& header, PcxBlockVersions versions) {
    if (!takesVersion(versions, header.version)) return nullptr;
    uint8_t* block = pwState.lineBuffer;
    const size_t have = in.tail(block, pwcore::pcx::kBlockSize);
    // The count actually read is checked along with the bytes, because a short read can leave
    // earlier line data in the buffer.
    if (!pwcore::pcx::isPaletteBlock(block, have)) return nullptr;
    // The colours start after the marker byte and still lie in the lineBuffer, so the caller must
    // use or copy them before another line is decoded there.
    return reinterpret_cast<ColorTriple*>(block + 1);
}

void pcxHeaderColors(const pwcore::pcx::Header& header, ColorTriple out[16]) {
    pw_color colors[16];
    pwcore::pcx::headerColors(header, 16, colors);
    for (int i = 0; i < 16; ++i) out[i] = {colors[i].red, colors[i].green, colors[i].blue};
}
