// Decoding RLE8 and RLE4 pixel data. A pair of bytes is a run (a count, then the value
// or, in RLE4, two values that alternate) or, after a count of 0, an escape: 0 ends the
// line, 1 the bitmap, 2 moves right and up by the next two bytes, and 3 to 255 start an
// absolute run of that many stored pixels, padded to a whole 16-bit word.
#include "bmp_rle.h"

#include <algorithm>
#include <cstring>


namespace {

// The picture row being decoded and where its visible pixels go; every write is clipped
// here to the visible columns of a visible row.
class RleCanvas {
public:
    RleCanvas(const Placement& v, bool topDown, uint8_t base) : v_(v), topDown_(topDown), base_(base) { startRow(0); }

    // Moves to the stored row k (0: the first stored), column 0. False past the last row.
    bool startRow(uint32_t k) {
        storedRow_ = k;
        x_ = 0;
        if (k >= static_cast<uint32_t>(v_.height)) return false;
        const int32_t row = topDown_ ? static_cast<int32_t>(k) : v_.height - 1 - static_cast<int32_t>(k);
        out_ = nullptr;
        if (row >= v_.firstRow && row < v_.endRow)
            out_ = pwState.bits + size_t{pwState.height - 1u - static_cast<uint32_t>(v_.y + row)} * pwState.stride +
                   v_.left();
        return true;
    }
    bool nextRow() { return startRow(storedRow_ + 1); }
    bool moveBy(uint32_t dx, uint32_t dy) {
        const uint32_t x = x_ + dx;
        if (dy != 0 && !startRow(storedRow_ + dy)) return false;
        x_ = std::min(x, static_cast<uint32_t>(v_.width));
        return true;
    }

    // count pixels from the current column: value(i) gives the i-th; then moves past them.
    template <typename Value>
    void put(uint32_t count, Value value) {
        const uint32_t from = std::max(x_, static_cast<uint32_t>(v_.firstColumn));
        const uint32_t to = std::min(x_ + count, static_cast<uint32_t>(v_.endColumn));
        if (out_)
            for (uint32_t c = from; c < to; ++c) out_[c - v_.firstColumn] = static_cast<uint8_t>(value(c - x_) + base_);
        x_ = std::min(x_ + count, static_cast<uint32_t>(v_.width));
    }
    void fill(uint32_t count, uint8_t value) {
        const uint32_t from = std::max(x_, static_cast<uint32_t>(v_.firstColumn));
        const uint32_t to = std::min(x_ + count, static_cast<uint32_t>(v_.endColumn));
        if (out_ && from < to) std::memset(out_ + (from - v_.firstColumn), value + base_, to - from);
        x_ = std::min(x_ + count, static_cast<uint32_t>(v_.width));
    }

private:
    const Placement& v_;
    bool topDown_;
    uint8_t base_;
    uint32_t storedRow_ = 0;
    uint32_t x_ = 0;
    uint8_t* out_ = nullptr;  // the visible row's first visible pixel, or null
};

// Gives the visible rectangle the file's colour 0 before any run is drawn.
void clearVisible(const Placement& v, uint8_t base) {
    for (int32_t row = v.firstRow; row < v.endRow; ++row)
        std::memset(pwState.bits + size_t{pwState.height - 1u - static_cast<uint32_t>(v.y + row)} * pwState.stride +
                        v.left(),
                    base, static_cast<size_t>(v.columns()));
}

// An absolute run of count pixels: RLE8 stores a byte each, RLE4 two to a byte, high
// nibble first; the stored bytes are padded to an even number.
void absoluteRun(ByteSource& in, RleCanvas& canvas, uint32_t count, bool fourBits) {
    const uint32_t bytes = fourBits ? (count + 1) / 2 : count;
    const uint32_t stored = (bytes + 1) & ~1u;
    uint8_t held[256];
    const uint8_t* raw = in.current();
    if (in.available() >= stored) {
        in.take(stored);
    } else {
        // Across two blocks, or cut short: what is missing reads as 0.
        in.copy(held, stored);
        raw = held;
    }
    if (fourBits)
        canvas.put(count, [raw](uint32_t i) { return (i & 1) ? raw[i / 2] & 15 : raw[i / 2] >> 4; });
    else
        canvas.put(count, [raw](uint32_t i) { return raw[i]; });
}

// Acts on the escape code; false when decoding ends.
bool escape(ByteSource& in, RleCanvas& canvas, uint8_t code, bool fourBits) {
    switch (code) {
        case 0: return canvas.nextRow();
        case 1: return false;
        case 2: {
            const uint8_t dx = in.byte(), dy = in.byte();
            return !in.ended() && canvas.moveBy(dx, dy);
        }
        default: absoluteRun(in, canvas, code, fourBits); return true;
    }
}

}  // namespace

bool isBmpRle(const BmpLayout& layout) {
    return (layout.compression == kBmpRle8 && layout.bitsPerPixel == 8) ||
           (layout.compression == kBmpRle4 && layout.bitsPerPixel == 4);
}

void drawBmpRle(ByteSource& in, uint8_t bitsPerPixel, const Placement& v, bool topDown) {
    const bool fourBits = bitsPerPixel == 4;
    const uint8_t base = fourBits ? 10 : 0;
    clearVisible(v, base);
    RleCanvas canvas(v, topDown, base);
    for (;;) {
        const uint8_t count = in.byte(), value = in.byte();
        if (in.ended()) return;
        if (count == 0) {
            if (!escape(in, canvas, value, fourBits)) return;
        } else if (fourBits) {
            const uint8_t high = value >> 4, low = value & 15;
            if (high == low)
                canvas.fill(count, high);
            else
                canvas.put(count, [high, low](uint32_t i) { return (i & 1) ? low : high; });
        } else {
            canvas.fill(count, value);
        }
    }
}
