// SPDX-License-Identifier: MIT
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
    // RLE8 runs and absolute runs that stay inside a wholly visible row, taken straight
    // from bytes (available of them), as many as follow each other; the escapes and
    // whatever nears the row's end are left to the general path. Gives the bytes used.
    // Pixels go in blocks of 16, whose tail past a run is written over by the next one;
    // what the last leaves past the column reached gets colour 0 back.
    size_t drawWholeRow8(const uint8_t* bytes, size_t available) {
        if (!out_ || v_.firstColumn != 0 || v_.endColumn != v_.width) return 0;
        const auto width = static_cast<uint32_t>(v_.width);
        constexpr size_t kLongest = 2 + 256;  // an escape, 255 values and the pad byte
        size_t used = 0;
        while (available - used >= kLongest) {
            const uint32_t count = bytes[used], value = bytes[used + 1];
            const uint32_t n = count != 0 ? count : value;
            if ((count == 0 && value < 3) || x_ + ((n + 15) & ~15u) > width) break;
            uint8_t* out = out_ + x_;
            if (count != 0) {
                for (uint32_t i = 0; i < n; i += 16) std::memset(out + i, static_cast<int>(value), 16);
                used += 2;
            } else {
                for (uint32_t i = 0; i < n; i += 16) std::memcpy(out + i, bytes + used + 2 + i, 16);
                used += 2 + ((n + 1) & ~1u);
            }
            x_ += n;
        }
        if (used != 0) std::memset(out_ + x_, base_, std::min(16u, width - x_));
        return used;
    }

    // count stored 8-bit values from the current column, copied as they are (RLE8's
    // base is 0); then moves past them.
    void copy(const uint8_t* values, uint32_t count) {
        const uint32_t from = std::max(x_, static_cast<uint32_t>(v_.firstColumn));
        const uint32_t to = std::min(x_ + count, static_cast<uint32_t>(v_.endColumn));
        if (out_ && from < to) std::memcpy(out_ + (from - v_.firstColumn), values + (from - x_), to - from);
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
        canvas.copy(raw, count);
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
        if (!fourBits && in.fill()) in.take(canvas.drawWholeRow8(in.current(), in.available()));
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
