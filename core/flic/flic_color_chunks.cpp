// SPDX-License-Identifier: MIT
// Palette chunks (types 4 and 11): packets of a skip, a count and that many colours.
#include "flic/flic_chunks.h"
#include "flic/flic_format.h"

namespace pwcore::flic {

namespace {

pw_color readColor(ChunkIn& in, bool sixBit) {
    uint8_t rgb[3];
    for (uint8_t& c : rgb) c = sixBit ? widenSixBit(in.byte()) : in.byte();
    return {rgb[0], rgb[1], rgb[2]};
}

}  // namespace

void readColors(ChunkIn& in, bool sixBit, Colors& palette) {
    const uint16_t packets = in.le16();
    unsigned index = 0;
    for (uint16_t p = 0; p < packets && !in.stopped(); ++p) {
        index = (index + in.byte()) & 0xFF;
        unsigned count = in.byte();
        if (count == 0) count = 256;
        for (unsigned k = 0; k < count && !in.stopped(); ++k) {
            const pw_color color = readColor(in, sixBit);
            // Colours that would go past entry 255 are read and dropped.
            if (index + k < 256 && !in.stopped()) palette[index + k] = color;
        }
        index = (index + count) & 0xFF;
    }
}

}  // namespace pwcore::flic
