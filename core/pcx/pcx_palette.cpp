// SPDX-License-Identifier: MIT
#include "pcx/pcx_palette.h"

#include <algorithm>
#include <cstring>

namespace pwcore::pcx {

namespace {

// Picks a picture's colours from the header, a grey ramp or the block that ends the data.
// readPaletteBlock seeks straight to that block when the source knows its size, and otherwise has
// readTail read everything and keep the end. Both paths meet at isPaletteBlock, so out changes
// only once the block is accepted.
bool sameColor(const pw_color& a, const pw_color& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The last kBlockSize bytes of an input whose length is not known: read to its end.
size_t readTail(Source& in, uint8_t (&tail)[kBlockSize]) {
    size_t have = 0;
    uint8_t chunk[4096];
    for (;;) {
        const size_t got = in.read(chunk, sizeof chunk);
        if (got == 0) return have;
        if (got >= kBlockSize) {
            std::memcpy(tail, chunk + got - kBlockSize, kBlockSize);
            have = kBlockSize;
            continue;
        }
        // The oldest bytes make way for the new: with have 769 and got 100, keep is 669, so bytes
        // 100 to 768 move to the front and the chunk follows them.
        const size_t keep = std::min(have, kBlockSize - got);
        std::memmove(tail, tail + have - keep, keep);
        std::memcpy(tail + keep, chunk, got);
        have = keep + got;
    }
}

}  // namespace

void headerColors(const Header& header, uint32_t count, pw_color* out) {
    std::copy(header.colors, header.colors + std::min(count, 16u), out);
    if (header.bitsPerPixel == 1 && header.planes == 1 && sameColor(header.colors[0], header.colors[1])) {
        out[0] = {0, 0, 0};
        out[1] = {255, 255, 255};
    }
}

bool isPaletteBlock(const uint8_t* block, size_t have) { return have == kBlockSize && block[0] == kBlockMarker; }

void greyLevels(pw_color (&out)[256]) {
    for (int v = 0; v < 256; ++v) out[v] = {uint8_t(v), uint8_t(v), uint8_t(v)};
}

bool readPaletteBlock(Source& in, pw_color (&out)[256]) {
    uint8_t block[kBlockSize];
    size_t have = 0;
    if (in.size() != UINT64_MAX) {
        // In a smaller source the last 769 bytes would reach into the header.
        if (in.size() < kHeaderSize + kBlockSize || !in.seek(in.size() - kBlockSize)) return false;
        have = in.read(block, kBlockSize);
    } else {
        have = readTail(in, block);
    }
    if (!isPaletteBlock(block, have)) return false;
    for (int i = 0; i < 256; ++i) out[i] = {block[1 + 3 * i], block[2 + 3 * i], block[3 + 3 * i]};
    return true;
}

}  // namespace pwcore::pcx
