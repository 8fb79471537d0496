// SPDX-License-Identifier: MIT
// The flic encoders, one per chunk type, each making a sub-chunk's data (without its
// 6-byte header) from frames of width x height indices, top row first. Each clears out
// first; its capacity is kept, so that after the first frames no encoding allocates.
// The kit's flic writer and the core's share them. Internal to the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>


namespace pwcore::flic {

using Bytes = std::vector<uint8_t>;

// A colour as the file holds it. Its own type, not the C interface's: the kit, whose
// names clash with that interface's, includes these headers too.
struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// Rows of width indices, stride bytes apart: the caller's image is read where it lies.
struct Picture {
    const uint8_t* pixels;
    uint16_t width, height;
    size_t stride;
    const uint8_t* row(int32_t y) const { return pixels + static_cast<size_t>(y) * stride; }
};

// Byte run (type 15): every row as runs of one value and copied bytes.
void encodeByteRun(const Picture& now, Bytes& out);
// Uncompressed (type 16): the pixels as they are.
void encodeLiteral(const Picture& now, Bytes& out);
// True when every pixel is 0, which a black chunk (type 13, no data) draws.
bool isAllBlack(const Picture& now);
// The smallest byte run can be: a packet count and one run packet for every 127 pixels.
size_t leastByteRun(const Picture& now);

// Which rows of now differ from before, found once for both deltas.
struct ChangedRows {
    const uint8_t* changed;  // a byte a row, not 0 where the row differs
    int32_t top, bottom;     // the first row that differs and the one past the last
};
ChangedRows findChangedRows(const Picture& before, const Picture& now, Bytes& flags);

// Line-compressed delta (type 12) into line and, unless word is null, the word delta
// (type 7) into *word, from before to now, which must differ, in one pass over the
// changes. A flag is false where that delta cannot hold the changes (a line of too many
// packets; for the word delta also a whole line of odd width changed), and the frame
// needs another chunk.
struct Deltas {
    bool line, word;
};
Deltas encodeDeltas(const Picture& before, const Picture& now, const ChangedRows& rows, Bytes& line, Bytes* word);

// A palette chunk (type 11 or 4: the components as given) of the entries of now that
// differ from before, all 256 without before; false, with out empty, when none differ.
bool encodeColors(const Rgb* before, const Rgb* now, Bytes& out);

// The 6-bit component that the reader widens to exactly c, or -1 when none does.
int sixBitExact(uint8_t c);
// The 6-bit component that the reader widens to the value nearest c.
uint8_t sixBitNearest(uint8_t c);

}  // namespace pwcore::flic
