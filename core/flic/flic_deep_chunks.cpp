// SPDX-License-Identifier: MIT
#include "flic/flic_deep_chunks.h"

#include <algorithm>

#include "flic/flic_chunk_decoding.h"

namespace pwcore::flic {

namespace {

// One packet of a deep delta line; gives the column after it.
int64_t pixelPacket(ChunkIn& in, DeepCanvas& canvas, int64_t y, int64_t x) {
    x += in.byte();
    const auto k = static_cast<int8_t>(in.byte());
    if (k > 0) {
        // Pixels clipped away are still consumed, so the next packet is read from the right byte.
        canvas.copy(in, y, x, static_cast<uint64_t>(k));
        return x + k;
    }
    if (k < 0) {
        uint8_t pixel[3];
        if (!in.copy(pixel, canvas.bytesPerPixel())) return x;
        canvas.fill(y, x, pixel, static_cast<uint64_t>(-k));
        // k is negative, so this moves right: from column 10, a k of -4 gives 14.
        return x - k;
    }
    // A zero count carries no pixels and only moves the column, so several such packets can cross
    // a gap wider than one skip byte.
    return x;
}

// One row of runs over units of unit bytes each; a run past the row's end is cut there.
void runRow(ChunkIn& in, uint8_t* row, uint64_t units, uint32_t unit) {
    in.byte();
    uint64_t filled = 0;
    while (filled < units) {
        const auto k = static_cast<int8_t>(in.byte());
        // A zero count leaves filled where it is, so a chunk that runs out amid zeros leaves the
        // loop only here.
        if (in.stopped()) return;
        const uint64_t length = k < 0 ? static_cast<uint64_t>(-k) : static_cast<uint64_t>(k);
        // With 8 of 10 units filled, a run of 5 writes 2; filled then becomes 13, which ends the
        // row.
        const uint64_t inside = std::min(length, units - filled);
        uint8_t* at = row + filled * unit;
        if (k > 0) {
            uint8_t value[3];
            if (!in.copy(value, unit)) return;
            for (uint64_t j = 0; j < inside; ++j) std::memcpy(at + j * unit, value, unit);
        } else if (k < 0) {
            if (!in.copy(at, inside * unit)) return;
            // The cut units are passed over so that the next row starts at its own packet count.
            in.skip((length - inside) * unit);
        }
        filled += length;
    }
}

}  // namespace

void readPixelDelta(ChunkIn& in, DeepCanvas& canvas) {
    uint16_t lines = in.le16();
    int64_t y = 0;
    while (lines > 0 && !in.stopped()) {
        const uint16_t w = in.le16();
        if (in.stopped()) return;
        if (w & 0x8000) {
            // The word 0xFFFE moves down 2 rows. Skips leave lines alone, since it counts only
            // rows that hold packets.
            y = std::min(y + (65536 - w), kFarRow);
            continue;
        }
        int64_t x = 0;
        for (uint16_t p = 0; p < w && !in.stopped(); ++p) x = pixelPacket(in, canvas, y, x);
        y = std::min(y + 1, kFarRow);
        --lines;
    }
}

void readRuns(ChunkIn& in, DeepCanvas& canvas, bool ofPixels) {
    const uint32_t unit = ofPixels ? canvas.bytesPerPixel() : 1;
    // A 16-bit row of 10 pixels is 20 units of one byte or 10 units of two.
    const auto units = static_cast<uint64_t>(canvas.rowBytes()) / unit;
    for (int64_t y = 0; y < canvas.height() && !in.stopped(); ++y) runRow(in, canvas.row(y), units, unit);
}

void readPixelLiteral(ChunkIn& in, DeepCanvas& canvas) {
    const auto bytes = static_cast<uint64_t>(canvas.rowBytes());
    const bool padded = canvas.width() % 2 == 1;
    for (int64_t y = 0; y < canvas.height() && !in.stopped(); ++y) {
        // The last row's padding may be left out of the chunk.
        if (y > 0 && padded) in.skip(canvas.bytesPerPixel());
        // A failed copy needs no check here: the loop condition sees the stopped chunk, and the
        // row is already marked changed.
        in.copy(canvas.row(y), bytes);
    }
}

}  // namespace pwcore::flic
