// SPDX-License-Identifier: MIT
// The two delta chunks, which rewrite only the lines and spans that changed.
#include <algorithm>

#include "flic/flic_chunks.h"

namespace pwcore::flic {

namespace {

// Rows beyond this lie outside every picture; line skips stop adding there, so that no
// count of them can overflow the row number.
constexpr int64_t kFarRow = int64_t{1} << 20;

// One packet of a type 7 line: a skip, then k pixel pairs copied or one pair repeated.
// Gives the column after the packet.
int64_t wordPacket(ChunkIn& in, Canvas& canvas, int64_t y, int64_t x) {
    x += in.byte();
    const auto k = static_cast<int8_t>(in.byte());
    if (k > 0) {
        canvas.copyFrom(in, y, x, 2u * static_cast<uint64_t>(k));
        return x + 2 * k;
    }
    if (k < 0) {
        const uint8_t pair[2] = {in.byte(), in.byte()};
        if (in.stopped()) return x;
        canvas.fillPairs(y, x, pair, 2u * static_cast<uint64_t>(-k));
        return x - 2 * k;
    }
    return x;
}

// One packet of a type 12 line: a skip, then k bytes copied or one byte repeated.
int64_t bytePacket(ChunkIn& in, Canvas& canvas, int64_t y, int64_t x) {
    x += in.byte();
    const auto k = static_cast<int8_t>(in.byte());
    if (k > 0) {
        canvas.copyFrom(in, y, x, static_cast<uint64_t>(k));
        return x + k;
    }
    if (k < 0) {
        const uint8_t value = in.byte();
        if (in.stopped()) return x;
        canvas.fill(y, x, value, static_cast<uint64_t>(-k));
        return x - k;
    }
    return x;
}

}  // namespace

void readWordDelta(ChunkIn& in, Canvas& canvas) {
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
            canvas.fill(y, canvas.width() - 1, static_cast<uint8_t>(w & 0xFF), 1);
        } else {
            int64_t x = 0;
            for (uint16_t p = 0; p < w && !in.stopped(); ++p) x = wordPacket(in, canvas, y, x);
            y = std::min(y + 1, kFarRow);
            --lines;
        }
    }
}

void readByteDelta(ChunkIn& in, Canvas& canvas) {
    int64_t y = in.le16();
    const uint16_t lines = in.le16();
    for (uint16_t line = 0; line < lines && !in.stopped(); ++line, ++y) {
        const uint8_t packets = in.byte();
        int64_t x = 0;
        for (uint8_t p = 0; p < packets && !in.stopped(); ++p) x = bytePacket(in, canvas, y, x);
    }
}

}  // namespace pwcore::flic
