// SPDX-License-Identifier: MIT
// The sub-chunk decoders of a flic, once for every reader: the core's decoder and the
// kit's player both call them, each with its own input and its own draw target.
//
// The input (the bytes of one sub-chunk, after its 6-byte header) offers byte(), le16(),
// copy(dest, n) -> bool, skip(n) and stopped(); it keeps reads inside the sub-chunk, and
// stopped() turns true once a read could not be had, where each decoder ends, keeping
// what it drew. The target takes the pixels in the flic's own coordinates (row 0, column
// 0 its top left; a run may reach beyond its sides and rows beyond its bottom, which the
// target clips as it chooses) and decides what a run that the data cuts short leaves:
//   Row row(int64_t y)                              a row the calls below write into
//   void copy(In& in, Row, int64_t x, uint32_t n)   n bytes of the chunk from column x
//   void fill(Row, int64_t x, uint8_t value, uint32_t n)
//   void fillPairs(Row, int64_t x, const uint8_t* pair, uint32_t n)  pair[0] at x
//   void putLast(Row, uint8_t value)                the pixel in the flic's last column
//   void copyRow(In& in, int64_t y, uint32_t n)     row y as the chunk's next n bytes
//   RunRow runRow()      where a byte-run row is assembled (values, with room for a
//                        packet and 7 bytes past the width) and, when table is not
//                        null, also translated through it into shown
//   bool placeRun(int64_t y, int64_t filled, bool whole)  the assembled row y, whole or
//                        cut after filled pixels; false ends the chunk
//   int64_t width(), height()
// Internal to the core.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "flic/flic_format.h"

namespace pwcore::flic {

// A byte-run row's scratch: filled pixels may pass the width by one packet (127) and a
// run's last 8-byte store by 7 more.
constexpr uint32_t kRunRowSlack = 127u + 8u;

struct RunRow {
    uint8_t* values;
    uint8_t* shown;        // translated through table; unused when table is null
    const uint8_t* table;  // null: values only
};

// Rows beyond this lie outside every picture; line skips stop adding there, so that no
// count of them can overflow the row number.
constexpr int64_t kFarRow = int64_t{1} << 20;

// Types 4 and 11: packets of a skip, a count (0 for 256) and that many colours; put(i,
// r, g, b) takes each colour that lands inside the 256 entries, 6-bit ones widened.
template <class In, class Put>
void readColors(In& in, bool sixBit, Put put) {
    const uint16_t packets = in.le16();
    unsigned index = 0;
    for (uint16_t p = 0; p < packets && !in.stopped(); ++p) {
        index = (index + in.byte()) & 0xFF;
        unsigned count = in.byte();
        if (count == 0) count = 256;
        for (unsigned k = 0; k < count && !in.stopped(); ++k) {
            uint8_t rgb[3];
            for (uint8_t& c : rgb) c = sixBit ? widenSixBit(in.byte()) : in.byte();
            // Colours that would go past entry 255 are read and dropped.
            if (index + k < 256 && !in.stopped()) put(index + k, rgb[0], rgb[1], rgb[2]);
        }
        index = (index + count) & 0xFF;
    }
}

// One packet of a type 7 line: a skip, then k pixel pairs copied or one pair repeated.
// Gives the column after the packet.
template <class In, class Target, class Row>
int64_t wordPacket(In& in, Target& target, const Row& row, int64_t x) {
    x += in.byte();
    const auto k = static_cast<int8_t>(in.byte());
    if (k > 0) {
        target.copy(in, row, x, 2u * static_cast<uint32_t>(k));
        return x + 2 * k;
    }
    if (k < 0) {
        const uint8_t pair[2] = {in.byte(), in.byte()};
        if (in.stopped()) return x;
        target.fillPairs(row, x, pair, 2u * static_cast<uint32_t>(-k));
        return x - 2 * k;
    }
    return x;
}

// Type 7, the word delta of FLC files: line words that skip lines, set the last column's
// pixel, or count the packets of a line.
template <class In, class Target>
void readWordDelta(In& in, Target& target) {
    uint16_t lines = in.le16();
    int64_t y = 0;
    while (lines > 0 && !in.stopped()) {
        const uint16_t w = in.le16();
        if (in.stopped()) return;
        if ((w & 0xC000) == 0xC000) {
            // Skip lines: w taken as a negative number.
            y = std::min(y + (65536 - w), kFarRow);
        } else if (w & 0x8000) {
            // The low byte is the pixel in the last column of this row.
            target.putLast(target.row(y), static_cast<uint8_t>(w & 0xFF));
        } else {
            const auto row = target.row(y);
            int64_t x = 0;
            for (uint16_t p = 0; p < w && !in.stopped(); ++p) x = wordPacket(in, target, row, x);
            y = std::min(y + 1, kFarRow);
            --lines;
        }
    }
}

// One packet of a type 12 line: a skip, then k bytes copied or one byte repeated.
template <class In, class Target, class Row>
int64_t bytePacket(In& in, Target& target, const Row& row, int64_t x) {
    x += in.byte();
    const auto k = static_cast<int8_t>(in.byte());
    if (k > 0) {
        target.copy(in, row, x, static_cast<uint32_t>(k));
        return x + k;
    }
    if (k < 0) {
        const uint8_t value = in.byte();
        if (in.stopped()) return x;
        target.fill(row, x, value, static_cast<uint32_t>(-k));
        return x - k;
    }
    return x;
}

// Type 12, the line delta of FLI files: a first line, a count of lines, and packets.
template <class In, class Target>
void readByteDelta(In& in, Target& target) {
    int64_t y = in.le16();
    const uint16_t lines = in.le16();
    for (uint16_t line = 0; line < lines && !in.stopped(); ++line, ++y) {
        const uint8_t packets = in.byte();
        const auto row = target.row(y);
        int64_t x = 0;
        for (uint8_t p = 0; p < packets && !in.stopped(); ++p) x = bytePacket(in, target, row, x);
    }
}

// A run of k bytes (at most 127) in 8-byte stores: short runs are the common case, where a
// block fill costs more to start than it saves. Up to 7 bytes past the run are written.
inline void fillRun(uint8_t* out, int32_t k, uint8_t value) {
    const uint64_t eight = 0x0101010101010101ull * value;
    for (int32_t j = 0; j < k; j += 8) std::memcpy(out + j, &eight, 8);
}

// Assembles one byte-run row of width pixels in out; gives the pixels filled before the
// data stopped (width or more when the row is whole). The row's own packet count is not
// used: the width ends the row.
template <class In>
int64_t readByteRunRow(In& in, int64_t width, const RunRow& out) {
    // Held in locals, which the byte stores below cannot alias, so they stay in registers.
    uint8_t* const values = out.values;
    uint8_t* const shown = out.shown;
    const uint8_t* const table = out.table;
    in.byte();
    int64_t filled = 0;
    while (filled < width) {
        const auto k = static_cast<int8_t>(in.byte());
        if (in.stopped()) return filled;
        if (k >= 0) {
            const uint8_t value = in.byte();
            if (in.stopped()) return filled;
            fillRun(values + filled, k, value);
            if (table) fillRun(shown + filled, k, table[value]);
            filled += k;
        } else {
            if (!in.copy(values + filled, static_cast<uint32_t>(-k))) return filled;
            if (table)
                for (int64_t j = filled; j < filled - k; ++j) shown[j] = table[values[j]];
            filled -= k;
        }
    }
    return filled;
}

// Type 15: every row of the picture in runs and copies.
template <class In, class Target>
void readByteRun(In& in, Target& target) {
    const RunRow out = target.runRow();
    const int64_t width = target.width();
    for (int64_t y = 0; y < target.height(); ++y) {
        const int64_t filled = readByteRunRow(in, width, out);
        const bool whole = filled >= width;
        if (!target.placeRun(y, std::min(filled, width), whole) || !whole) return;
    }
}

// Type 16: the picture's rows as they are.
template <class In, class Target>
void readLiteral(In& in, Target& target) {
    const auto width = static_cast<uint32_t>(target.width());
    for (int64_t y = 0; y < target.height() && !in.stopped(); ++y) target.copyRow(in, y, width);
}

}  // namespace pwcore::flic
