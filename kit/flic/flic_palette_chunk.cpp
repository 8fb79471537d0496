// SPDX-License-Identifier: MIT
// Palette chunks (types 4 and 11): packets of colours into flicPalette; and the flic
// palette step and the load of entries 10 to 245, which the frame runs once after them.
#include "flic_chunks.h"

namespace {

// A 6-bit component scaled to 8 bits; the two upper bits of the byte are not part of it.
uint8_t scaleSixBit(uint8_t v) { return static_cast<uint8_t>((v & 0x3F) * 255 / 63); }

void readColor(FlicReader& in, bool sixBit, ColorTriple& out) {
    uint8_t rgb[3];
    for (uint8_t& c : rgb) c = sixBit ? scaleSixBit(in.byte()) : in.byte();
    out = {rgb[0], rgb[1], rgb[2]};
}

}  // namespace

void decodeColorChunk(FlicReader& in, bool sixBit) {
    uint16_t packets = in.le16();
    unsigned index = 0;
    for (uint16_t p = 0; p < packets && !in.stopped(); ++p) {
        index = (index + in.byte()) & 0xFF;
        unsigned count = in.byte();
        if (count == 0) count = 256;
        for (unsigned k = 0; k < count && !in.stopped(); ++k) {
            ColorTriple color;
            readColor(in, sixBit, color);
            // Colours that would go past entry 255 are read and dropped.
            if (index + k < 256 && !in.stopped()) flicPalette[index + k] = color;
        }
        index = (index + count) & 0xFF;
    }
}

void applyFlicColors(uint16_t flags) { pwSetColors(10, 236, reduceFlicPalette(flags)); }
