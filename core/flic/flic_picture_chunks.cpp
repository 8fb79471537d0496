// SPDX-License-Identifier: MIT
// The chunks that draw the whole picture: byte run and uncompressed.
#include "flic/flic_chunks.h"

namespace pwcore::flic {

namespace {

// One byte-run row: its packet count is gone past, as the width ends the row. A run
// or copy that reaches past the width is cut there.
void readByteRunRow(ChunkIn& in, Canvas& canvas, int64_t y) {
    in.byte();
    const int64_t width = canvas.width();
    int64_t filled = 0;
    while (filled < width && !in.stopped()) {
        const auto k = static_cast<int8_t>(in.byte());
        if (k >= 0) {
            const uint8_t value = in.byte();
            if (in.stopped()) return;
            canvas.fill(y, filled, value, static_cast<uint64_t>(k));
            filled += k;
        } else {
            canvas.copyFrom(in, y, filled, static_cast<uint64_t>(-k));
            filled -= k;
        }
    }
}

}  // namespace

void readByteRun(ChunkIn& in, Canvas& canvas) {
    for (int64_t y = 0; y < canvas.height() && !in.stopped(); ++y) readByteRunRow(in, canvas, y);
}

void readLiteral(ChunkIn& in, Canvas& canvas) {
    for (int64_t y = 0; y < canvas.height() && !in.stopped(); ++y) canvas.copyFrom(in, y, 0, static_cast<uint64_t>(canvas.width()));
}

}  // namespace pwcore::flic
