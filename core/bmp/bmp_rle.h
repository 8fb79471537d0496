// SPDX-License-Identifier: MIT
// Run-length BMP pixel data: RLE8 (8 bits a pixel) and RLE4 (4). A pair of bytes is a run
// (a count, then the value or, in RLE4, two values that alternate) or, after a count of
// 0, an escape: 0 ends the line, 1 the bitmap, 2 moves right and up by the next two
// bytes, and 3 to 255 start an absolute run of that many stored pixels, padded to a whole
// 16-bit word. The runs are read by one loop over any byte input with the core Source's
// reading calls, so that the kit's display, which reads through its own I/O buffer,
// decodes them by the same code as the core. Internal to the core.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "bmp_header.h"
#include "image/image.h"

namespace pwcore {

// Where the runs of a picture of width x rows go: the part of it in columns
// [firstColumn, endColumn) and rows [firstRow, endRow) (row 0 the top), whose top-left
// pixel is at origin and each row step bytes after the one above. Values go out plus
// base (a display that keeps its own colours below the picture's).
struct BmpRleWindow {
    uint32_t width = 0, rows = 0;
    bool topDown = false;
    uint32_t firstColumn = 0, endColumn = 0, firstRow = 0, endRow = 0;
    uint8_t* origin = nullptr;
    ptrdiff_t step = 0;
    uint8_t base = 0;
};

// The stored row being decoded and the column reached; every write is clipped here to
// the window, and there is no row past the last.
class BmpRleCanvas {
public:
    explicit BmpRleCanvas(const BmpRleWindow& w) : w_(w) { startRow(0); }

    // The window gets the file's colour 0: pixels the runs never reach show it. Each
    // row gets it as decoding enters it, while it is about to be drawn anyway, and
    // clearRest() gives it to the rows never entered.
    void clear() {
        clearing_ = true;
        clearThrough(stored_);
    }
    void clearRest() {
        if (clearing_ && cleared_ < w_.rows) clearThrough(w_.rows - 1);
    }
    // False past the last row: decoding ends there.
    bool nextRow() { return startRow(uint64_t{stored_} + 1); }
    bool moveBy(uint32_t dx, uint32_t dy) {
        const uint32_t x = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{x_} + dx, w_.width));
        if (dy != 0 && !startRow(uint64_t{stored_} + dy)) return false;
        x_ = x;
        return true;
    }
    void fill(uint32_t count, uint8_t value) {
        const uint32_t from = std::max(x_, w_.firstColumn), to = std::min(end(count), w_.endColumn);
        if (out_ && from < to) std::memset(out_ + (from - w_.firstColumn), value + w_.base, to - from);
        x_ = end(count);
    }
    // count pixels that alternate first, second, first, ...
    void alternate(uint32_t count, uint8_t first, uint8_t second) {
        if (first == second) return fill(count, first);
        const uint32_t from = std::max(x_, w_.firstColumn), to = std::min(end(count), w_.endColumn);
        const uint8_t values[2] = {static_cast<uint8_t>(first + w_.base), static_cast<uint8_t>(second + w_.base)};
        if (out_)
            for (uint32_t c = from; c < to; ++c) out_[c - w_.firstColumn] = values[(c - x_) & 1];
        x_ = end(count);
    }
    // count stored 8-bit values.
    void copy(const uint8_t* values, uint32_t count) {
        const uint32_t from = std::max(x_, w_.firstColumn), to = std::min(end(count), w_.endColumn);
        if (out_ && from < to) {
            uint8_t* out = out_ + (from - w_.firstColumn);
            const uint8_t* in = values + (from - x_);
            if (w_.base == 0)
                std::memcpy(out, in, to - from);
            else
                for (uint32_t i = 0; i < to - from; ++i) out[i] = static_cast<uint8_t>(in[i] + w_.base);
        }
        x_ = end(count);
    }
    // count 4-bit values, two to a byte, high nibble first.
    void copyNibbles(const uint8_t* bytes, uint32_t count) {
        const uint32_t from = std::max(x_, w_.firstColumn), to = std::min(end(count), w_.endColumn);
        if (out_)
            for (uint32_t c = from; c < to; ++c) {
                const uint32_t i = c - x_;
                out_[c - w_.firstColumn] = static_cast<uint8_t>(((i & 1) ? bytes[i / 2] & 15 : bytes[i / 2] >> 4) + w_.base);
            }
        x_ = end(count);
    }
    size_t drawWholeRow8(const uint8_t* bytes, size_t available);

    // The last row is filled to its end: data that stops there has left nothing out.
    bool complete() const { return stored_ + 1 == w_.rows && x_ == w_.width; }
    // The row reached, counted from the top.
    uint32_t pictureRow() const { return w_.topDown ? stored_ : w_.rows - 1 - stored_; }

private:
    const uint8_t* drawRow8(const uint8_t* in, const uint8_t* end, uint8_t* row, uint32_t& column) const;
    uint8_t* rowAt(uint32_t r) const { return w_.origin + static_cast<ptrdiff_t>(r - w_.firstRow) * w_.step; }
    uint32_t end(uint32_t count) const { return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{x_} + count, w_.width)); }
    // Stored rows up to k (from the first not yet cleared) get colour 0 in the window.
    void clearThrough(uint32_t k) {
        for (; cleared_ <= k; ++cleared_) {
            const uint32_t r = w_.topDown ? cleared_ : w_.rows - 1 - cleared_;
            if (r >= w_.firstRow && r < w_.endRow) std::memset(rowAt(r), w_.base, w_.endColumn - w_.firstColumn);
        }
    }
    bool startRow(uint64_t k) {
        if (k >= w_.rows) return false;
        if (clearing_) clearThrough(static_cast<uint32_t>(k));
        stored_ = static_cast<uint32_t>(k);
        x_ = 0;
        const uint32_t r = pictureRow();
        out_ = r >= w_.firstRow && r < w_.endRow ? rowAt(r) : nullptr;
        return true;
    }

    BmpRleWindow w_;
    uint32_t stored_ = 0;
    uint32_t x_ = 0;
    uint8_t* out_ = nullptr;  // the row's first pixel in the window, or null
    bool clearing_ = false;
    uint32_t cleared_ = 0;  // stored rows given colour 0 so far
};

// RLE8 codes taken straight from bytes (available of them) while the row is wholly
// visible and each code's bytes lie in hand: runs, absolute runs and ends of line, as
// many as follow each other; the other escapes are left to the general path. Gives the
// bytes used.
inline size_t BmpRleCanvas::drawWholeRow8(const uint8_t* bytes, size_t available) {
    if (!out_ || w_.base != 0 || w_.firstColumn != 0 || w_.endColumn != w_.width) return 0;
    const uint8_t* in = bytes;
    const uint8_t* const end = bytes + available;
    for (;;) {
        in = drawRow8(in, end, out_, x_);
        // An end of line goes on to the next row here while that row is in view too.
        if (end - in < 2 || in[0] != 0 || in[1] != 0 || !out_) break;
        if (uint64_t{stored_} + 1 >= w_.rows) break;
        const uint32_t r = w_.topDown ? stored_ + 1 : w_.rows - 2 - stored_;
        if (r < w_.firstRow || r >= w_.endRow) break;
        in += 2;
        startRow(uint64_t{stored_} + 1);
    }
    return static_cast<size_t>(in - bytes);
}

// How the runs ended: at the end-of-bitmap code or past the last row (whole), or with
// the data, before a pair, inside a delta or inside an absolute run.
enum class BmpRleEnd { whole, dataEnded, endedInDelta, endedInRun };

// Reads the runs from in (at the pixel data) onto canvas. In has byte(), read(),
// ended(), fill(), current(), available() and take() as the core's Source has them.
template <class In>
BmpRleEnd drawBmpRuns(In& in, BmpRleCanvas& canvas, bool fourBits) {
    for (;;) {
        if (!fourBits && in.fill()) in.take(canvas.drawWholeRow8(in.current(), in.available()));
        const uint8_t count = in.byte(), value = in.byte();
        if (in.ended()) return BmpRleEnd::dataEnded;
        if (count != 0) {
            if (fourBits)
                canvas.alternate(count, value >> 4, value & 15);
            else
                canvas.fill(count, value);
        } else if (value == 0) {
            if (!canvas.nextRow()) return BmpRleEnd::whole;
        } else if (value == 1) {
            return BmpRleEnd::whole;
        } else if (value == 2) {
            const uint8_t dx = in.byte(), dy = in.byte();
            if (in.ended()) return BmpRleEnd::endedInDelta;
            if (!canvas.moveBy(dx, dy)) return BmpRleEnd::whole;
        } else {
            // An absolute run: RLE8 stores a byte a pixel, RLE4 two to a byte, padded to
            // an even number; taken in place when it lies whole in the bytes in hand.
            const uint32_t bytes = fourBits ? (value + 1u) / 2 : value, stored = (bytes + 1) & ~1u;
            uint8_t held[256];
            const uint8_t* raw = in.current();
            size_t got = stored;
            if (in.available() >= stored) {
                in.take(stored);
            } else {
                got = in.read(held, stored);
                if (got < stored) std::memset(held + got, 0, stored - got);
                raw = held;
            }
            if (fourBits)
                canvas.copyNibbles(raw, value);
            else
                canvas.copy(raw, value);
            if (got < bytes) return BmpRleEnd::endedInRun;
        }
    }
}

// The rows the runs never entered then get colour 0, once clear() was asked.
template <class In>
BmpRleEnd decodeBmpRuns(In& in, BmpRleCanvas& canvas, bool fourBits) {
    const BmpRleEnd end = drawBmpRuns(in, canvas, fourBits);
    canvas.clearRest();
    return end;
}

// Decodes the runs from in (at the pixel data) into image, an indexed image of the
// header's size: pixels the runs never reach get the file's colour 0. A run or delta
// that leaves the picture is clipped at its edge, and decoding ends at the end-of-bitmap
// code or past the last row. PW_OK, or PW_ERROR_TRUNCATED / PW_ERROR_READ (the data ends
// first) with what was decoded left in image.
pw_result decodeBmpRle(Source& in, const BmpHeader& header, pw_image& image, Failure& failure);

}  // namespace pwcore
