// The flic writer's encoders, one per chunk type, each making a sub-chunk's data (without
// its 6-byte header) from frames of width x height indices, top row first. Each clears
// out first; its capacity is kept, so that after the first frames no encoding allocates.
// Internal to the kit.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/core/pixelwren.h"

using FlicBytes = std::vector<uint8_t>;

struct FlicPicture {
    const uint8_t* pixels;
    uint16_t width, height;
    const uint8_t* row(int32_t y) const { return pixels + static_cast<size_t>(y) * width; }
};

// Byte run (type 15): every row as runs of one value and copied bytes.
void encodeByteRun(const FlicPicture& now, FlicBytes& out);
// Uncompressed (type 16): the pixels as they are.
void encodeLiteral(const FlicPicture& now, FlicBytes& out);
// True when every pixel is 0, which a black chunk (type 13, no data) draws.
bool isAllBlack(const FlicPicture& now);
// The smallest byte run can be: a packet count and one run packet for every 127 pixels.
size_t leastByteRun(const FlicPicture& now);

// Line-compressed delta (type 12) and word delta (type 7) from before to now, which must
// differ: false when the format's packet counts cannot hold the changes (a line of too many
// of them), and the frame needs another chunk.
bool encodeByteDelta(const FlicPicture& before, const FlicPicture& now, FlicBytes& out);
bool encodeWordDelta(const FlicPicture& before, const FlicPicture& now, FlicBytes& out);

// A palette chunk (type 11 or 4: the components as given) of the entries of now that
// differ from before, all 256 without before; false, with out empty, when none differ.
bool encodeColors(const ColorTriple* before, const ColorTriple* now, FlicBytes& out);

// The 6-bit component that the kit's reader widens to exactly c, or -1 when none does.
int sixBitExact(uint8_t c);
// The 6-bit component that the reader widens to the value nearest c.
uint8_t sixBitNearest(uint8_t c);
