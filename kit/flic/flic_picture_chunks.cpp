// The chunks that rewrite the whole flic rectangle: black, byte run and literal.
#include <algorithm>

#include "flic_chunks.h"

// A byte-run row may overshoot the flic's width by one packet (up to 128 bytes); the row
// buffer holds the widest flic and that overshoot.
static_assert(kPwLineBufferSize >= 65535u + 128u);

void decodeBlack(FlicReader&, const FlicCanvas& canvas) {
    // Only the rows inside the buffer can change; the others need no work.
    const Placement& area = canvas.area;
    for (int32_t y = area.top(); y < area.y + area.endRow; ++y) canvas.fill(canvas.row(y), area.x, 0, area.width);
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
    for (int32_t r = 0; r < canvas.area.height; ++r) {
        if (!readByteRunRow(in, canvas.area.width, rowBuffer)) return;
        // Bytes that the last packet put beyond the width are dropped.
        canvas.place(canvas.row(canvas.area.y + r), canvas.area.x, rowBuffer, canvas.area.width);
    }
}

void decodeLiteral(FlicReader& in, const FlicCanvas& canvas) {
    uint8_t* rowBuffer = pwState.lineBuffer;
    for (int32_t r = 0; r < canvas.area.height; ++r) {
        if (!in.copy(rowBuffer, static_cast<uint32_t>(canvas.area.width))) return;
        canvas.put(canvas.row(canvas.area.y + r), canvas.area.x, rowBuffer, canvas.area.width);
    }
}
