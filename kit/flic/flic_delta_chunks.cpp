// SPDX-License-Identifier: MIT
// The two delta chunks, which rewrite only the lines and spans that changed.
#include <algorithm>

#include "flic_chunks.h"

namespace {

// Rows beyond this lie outside every buffer; skip-line words stop adding there, so that
// no count of them can overflow the row number.
constexpr int32_t kFarRow = 1 << 20;

// One packet of a type 7 line: a skip, then k pixel pairs copied or one pair repeated.
// Gives the column after the packet.
int32_t wordPacket(FlicReader& in, const FlicCanvas& canvas, FlicRow row, int32_t x) {
    x += in.byte();
    auto k = static_cast<int8_t>(in.byte());
    uint8_t* pairs = pwState.lineBuffer;
    if (k > 0) {
        int32_t n = 2 * k;
        if (!in.copy(pairs, static_cast<uint32_t>(n))) return x;
        canvas.put(row, x, pairs, n);
        return x + n;
    }
    if (k < 0) {
        int32_t n = -2 * k;
        pairs[0] = in.byte();
        pairs[1] = in.byte();
        if (in.stopped()) return x;
        for (int32_t j = 2; j < n; ++j) pairs[j] = pairs[j & 1];
        canvas.put(row, x, pairs, n);
        return x + n;
    }
    return x;
}

// One packet of a type 12 line: a skip, then k bytes copied or one byte repeated.
int32_t bytePacket(FlicReader& in, const FlicCanvas& canvas, FlicRow row, int32_t x) {
    x += in.byte();
    auto k = static_cast<int8_t>(in.byte());
    if (k > 0) {
        uint8_t* bytes = pwState.lineBuffer;
        if (!in.copy(bytes, static_cast<uint32_t>(k))) return x;
        canvas.put(row, x, bytes, k);
        return x + k;
    }
    if (k < 0) {
        uint8_t value = in.byte();
        if (in.stopped()) return x;
        canvas.fill(row, x, value, -k);
        return x - k;
    }
    return x;
}

}  // namespace

void decodeWordDelta(FlicReader& in, const FlicCanvas& canvas) {
    uint16_t lines = in.le16();
    int32_t y = canvas.area.y;
    while (lines > 0 && !in.stopped()) {
        uint16_t w = in.le16();
        if (in.stopped()) return;
        if ((w & 0xC000) == 0xC000) {
            // Skip lines: w taken as a negative number.
            y = std::min(y + (65536 - w), kFarRow);
        } else if (w & 0x8000) {
            // The low byte is the pixel in the flic's last column of this row.
            canvas.putLast(canvas.row(y), static_cast<uint8_t>(w & 0xFF));
        } else {
            FlicRow row = canvas.row(y);
            int32_t x = canvas.area.x;
            for (uint16_t p = 0; p < w && !in.stopped(); ++p) x = wordPacket(in, canvas, row, x);
            y = std::min(y + 1, kFarRow);
            --lines;
        }
    }
}

void decodeByteDelta(FlicReader& in, const FlicCanvas& canvas) {
    int32_t y = canvas.area.y + in.le16();
    uint16_t lines = in.le16();
    for (uint16_t line = 0; line < lines && !in.stopped(); ++line, ++y) {
        uint8_t packets = in.byte();
        FlicRow row = canvas.row(y);
        int32_t x = canvas.area.x;
        for (uint8_t p = 0; p < packets && !in.stopped(); ++p) x = bytePacket(in, canvas, row, x);
    }
}
