// SPDX-License-Identifier: MIT
// The chunks that rewrite the whole flic rectangle: black, byte run and literal.
#include <algorithm>
#include <cstring>

#include "flic_chunks.h"

// A byte-run row may overshoot the flic's width by one packet (up to 127 bytes), and a
// run's last 8-byte store by 7 more; the row buffer holds two such rows of the widest flic.
constexpr uint32_t kRowRoom = 65535u + 136u;
static_assert(kPwLineBufferSize >= 2 * kRowRoom);

void decodeBlack(FlicReader&, const FlicCanvas& canvas) { canvas.clearToBlack(); }

namespace {

// A run of k bytes (at most 127) in 8-byte stores: short runs are the common case, where a
// block fill costs more to start than it saves. Up to 7 bytes past the run are written;
// the bytes after it in the row are written later, and those past the width are dropped.
void fillRun(uint8_t* out, int32_t k, uint8_t value) {
    const uint64_t eight = 0x0101010101010101ull * value;
    for (int32_t j = 0; j < k; j += 8) std::memcpy(out + j, &eight, 8);
}

// Assembles one byte-run row of `width` pixels twice, as the flic's values in values and
// translated in shown, so that a run is one fill of each; false when the data stopped
// first. The row's own packet count is not used: the width ends the row.
bool readByteRunRow(FlicReader& in, int32_t width, uint8_t* values, uint8_t* shown) {
    in.byte();
    int32_t filled = 0;
    while (filled < width) {
        auto k = static_cast<int8_t>(in.byte());
        if (in.stopped()) return false;
        if (k >= 0) {
            uint8_t value = in.byte();
            if (in.stopped()) return false;
            fillRun(values + filled, k, value);
            fillRun(shown + filled, k, flicRemap[value]);
            filled += k;
        } else {
            if (!in.copy(values + filled, static_cast<uint32_t>(-k))) return false;
            for (int32_t j = filled; j < filled - k; ++j) shown[j] = flicRemap[values[j]];
            filled -= k;
        }
    }
    return true;
}

}  // namespace

void decodeByteRun(FlicReader& in, const FlicCanvas& canvas) {
    uint8_t* values = pwState.lineBuffer;
    uint8_t* shown = pwState.lineBuffer + kRowRoom;
    for (int32_t r = 0; r < canvas.area.height; ++r) {
        if (!readByteRunRow(in, canvas.area.width, values, shown)) return;
        // Bytes that the last packet put beyond the width are dropped.
        canvas.place(canvas.row(canvas.area.y + r), canvas.area.x, values, shown, canvas.area.width);
    }
}

void decodeLiteral(FlicReader& in, const FlicCanvas& canvas) {
    uint8_t* rowBuffer = pwState.lineBuffer;
    for (int32_t r = 0; r < canvas.area.height; ++r) {
        if (!in.copy(rowBuffer, static_cast<uint32_t>(canvas.area.width))) return;
        canvas.put(canvas.row(canvas.area.y + r), canvas.area.x, rowBuffer, canvas.area.width);
    }
}
