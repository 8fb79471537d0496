// The chunks that rewrite the whole flic rectangle: black, byte run and literal.
#include <algorithm>

#include "flic_chunks.h"

// A byte-run row may overshoot the flic's width by one packet (up to 128 bytes); the row
// buffer holds the widest flic and that overshoot.
static_assert(kPwLineBufferSize >= 65535u + 128u);

void decodeBlack(FlicReader&, const FlicCanvas& canvas) {
    // Only the rows inside the buffer can change; the others need no work.
    int32_t first = std::max(canvas.y0, 0);
    int32_t last = std::min(canvas.y0 + canvas.height, static_cast<int32_t>(pwState.height));
    for (int32_t y = first; y < last; ++y)
        FlicCanvas::fill(FlicCanvas::row(y), canvas.x0, 0, canvas.width);
}

namespace {

// Assembles one byte-run row of `width` pixels in the row buffer, already translated, so
// that a run is one fill of its translated value; false when the data stopped first.
// The row's own packet count is not used: the width ends the row.
bool readByteRunRow(FlicReader& in, int32_t width, uint8_t* out) {
    in.byte();
    int32_t filled = 0;
    while (filled < width) {
        auto k = static_cast<int8_t>(in.byte());
        if (in.stopped()) return false;
        if (k >= 0) {
            uint8_t value = in.byte();
            if (in.stopped()) return false;
            std::fill_n(out + filled, k, flicRemap[value]);
            filled += k;
        } else {
            if (!in.copy(out + filled, static_cast<uint32_t>(-k))) return false;
            for (int32_t j = filled; j < filled - k; ++j) out[j] = flicRemap[out[j]];
            filled -= k;
        }
    }
    return true;
}

}  // namespace

void decodeByteRun(FlicReader& in, const FlicCanvas& canvas) {
    uint8_t* rowBuffer = pwState.lineBuffer;
    for (int32_t r = 0; r < canvas.height; ++r) {
        if (!readByteRunRow(in, canvas.width, rowBuffer)) return;
        // Bytes that the last packet put beyond the width are dropped.
        FlicCanvas::place(FlicCanvas::row(canvas.y0 + r), canvas.x0, rowBuffer, canvas.width);
    }
}

void decodeLiteral(FlicReader& in, const FlicCanvas& canvas) {
    uint8_t* rowBuffer = pwState.lineBuffer;
    for (int32_t r = 0; r < canvas.height; ++r) {
        if (!in.copy(rowBuffer, static_cast<uint32_t>(canvas.width))) return;
        FlicCanvas::put(FlicCanvas::row(canvas.y0 + r), canvas.x0, rowBuffer, canvas.width);
    }
}
