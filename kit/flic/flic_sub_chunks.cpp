// SPDX-License-Identifier: MIT
// The player's sub-chunks, decoded by the core's chunk decoders into the player's canvas:
// the buffer rows the flic's rows fall on, its columns shifted by the placement, and the
// kit's ways with a run the data cuts short (a copy or a byte-run row not wholly there
// draws nothing). The palette step and the load of entries 10 to 245 follow the chunks.
#include "flic/flic_chunk_decoding.h"

#include "flic_chunks.h"

namespace {

namespace core = pwcore::flic;

// A byte-run row and its translation, side by side in the line buffer, each with room for
// the widest flic and what the last packet may put past it.
constexpr uint32_t kRowRoom = 65535u + core::kRunRowSlack + 1u;
static_assert(kPwLineBufferSize >= 2 * kRowRoom);

// The core's draw target over the player's canvas: flic rows and columns to the buffer's.
struct CanvasTarget {
    const FlicCanvas canvas;  // a copy: one step from the target to its fields, as in the hot loops

    using Row = FlicRow;
    int64_t width() const { return canvas.area.width; }
    int64_t height() const { return canvas.area.height; }
    int32_t column(int64_t x) const { return canvas.area.x + static_cast<int32_t>(x); }
    FlicRow row(int64_t y) const { return canvas.row(canvas.area.y + static_cast<int32_t>(y)); }

    void copy(FlicReader& in, const FlicRow& at, int64_t x, uint32_t n) const {
        uint8_t* bytes = pwState.lineBuffer;
        if (in.copy(bytes, n)) canvas.put(at, column(x), bytes, static_cast<int32_t>(n));
    }
    // A literal row takes its buffer row only once its bytes are all there.
    void copyRow(FlicReader& in, int64_t y, uint32_t n) const {
        uint8_t* bytes = pwState.lineBuffer;
        if (in.copy(bytes, n)) canvas.put(row(y), canvas.area.x, bytes, static_cast<int32_t>(n));
    }
    void fill(const FlicRow& at, int64_t x, uint8_t value, uint32_t n) const {
        canvas.fill(at, column(x), value, static_cast<int32_t>(n));
    }
    void fillPairs(const FlicRow& at, int64_t x, const uint8_t* pair, uint32_t n) const {
        uint8_t* pairs = pwState.lineBuffer;
        for (uint32_t j = 0; j < n; ++j) pairs[j] = pair[j & 1];
        canvas.put(at, column(x), pairs, static_cast<int32_t>(n));
    }
    void putLast(const FlicRow& at, uint8_t value) const { canvas.putLast(at, value); }
    core::RunRow runRow() const { return {pwState.lineBuffer, pwState.lineBuffer + kRowRoom, flicRemap}; }
    // Bytes that the last packet put beyond the width are dropped; a cut row is not shown.
    bool placeRun(int64_t y, int64_t, bool whole) const {
        if (!whole) return false;
        const uint8_t* values = pwState.lineBuffer;
        canvas.place(row(y), canvas.area.x, values, values + kRowRoom, canvas.area.width);
        return true;
    }
};

// Each chunk's decoder in a function of its own, as the one switch would take them all
// in and leave the run writes of the hot loops out of line.
template <void (*decode)(FlicReader&, CanvasTarget&)>
[[gnu::noinline]] void decodeInto(FlicReader& in, const FlicCanvas& canvas) {
    CanvasTarget target{canvas};
    decode(in, target);
}

}  // namespace

bool decodeSubChunk(FlicReader& in, const FlicCanvas& canvas, uint16_t type) {
    switch (type) {
        case core::kColor256:
        case core::kColor64:
            core::readColors(in, type == core::kColor64,
                             [](unsigned i, uint8_t r, uint8_t g, uint8_t b) { flicPalette[i] = {r, g, b}; });
            return true;
        case core::kBlack: canvas.clearToBlack(); break;
        case core::kDeltaWord: decodeInto<core::readWordDelta<FlicReader, CanvasTarget>>(in, canvas); break;
        case core::kDeltaByte: decodeInto<core::readByteDelta<FlicReader, CanvasTarget>>(in, canvas); break;
        case core::kByteRun: decodeInto<core::readByteRun<FlicReader, CanvasTarget>>(in, canvas); break;
        case core::kLiteral: decodeInto<core::readLiteral<FlicReader, CanvasTarget>>(in, canvas); break;
        default: break;  // skipped whole by its size
    }
    return false;
}

void applyFlicColors(uint16_t flags) { pwSetColors(10, 236, reduceFlicPalette(flags)); }
