// SPDX-License-Identifier: MIT
// A pair of bytes is a run (a count, then the value or, in RLE4, two values that
// alternate) or, after a count of 0, an escape: 0 ends the line, 1 the bitmap, 2 moves
// right and up by the next two bytes, and 3 to 255 start an absolute run of that many
// stored pixels, padded to a whole 16-bit word.
#include "bmp_rle.h"

#include <algorithm>
#include <cstring>

namespace pwcore {
namespace {

// The stored row being decoded and the column reached; every write is clipped here to
// the picture's width, and there is no row past the last.
class RleCanvas {
public:
    RleCanvas(pw_image& image, const BmpHeader& h)
        : image_(image), width_(h.width), rows_(h.rows), topDown_(h.topDown) {
        startRow(0);
    }

    // False past the last row: decoding ends there.
    bool nextRow() { return startRow(row_ + 1); }
    bool moveBy(uint32_t dx, uint32_t dy) {
        const uint32_t x = std::min<uint64_t>(uint64_t{x_} + dx, width_);
        if (dy != 0 && !startRow(row_ + dy)) return false;
        x_ = x;
        return true;
    }
    // count pixels that alternate first, second, first, ...
    void fill(uint32_t count, uint8_t first, uint8_t second) {
        const uint32_t n = std::min(count, width_ - x_);
        for (uint32_t i = 0; i < n; ++i) out_[x_ + i] = (i & 1) ? second : first;
        x_ += n;
    }
    void copy(const uint8_t* values, uint32_t count) {
        const uint32_t n = std::min(count, width_ - x_);
        std::memcpy(out_ + x_, values, n);
        x_ += n;
    }
    // count 4-bit values, two to a byte, high nibble first.
    void copyNibbles(const uint8_t* bytes, uint32_t count) {
        const uint32_t n = std::min(count, width_ - x_);
        for (uint32_t i = 0; i < n; ++i) out_[x_ + i] = (i & 1) ? bytes[i / 2] & 15 : bytes[i / 2] >> 4;
        x_ += n;
    }
    // The last row is filled to its end: data that stops there has left nothing out.
    bool complete() const { return row_ + 1 == rows_ && x_ == width_; }
    // The row reached, counted from the top as the image's rows are.
    uint32_t imageRowIndex() const { return topDown_ ? row_ : rows_ - 1 - row_; }

private:
    bool startRow(uint64_t k) {
        if (k >= rows_) return false;
        row_ = static_cast<uint32_t>(k);
        x_ = 0;
        out_ = imageRow(image_, imageRowIndex());
        return true;
    }

    pw_image& image_;
    uint32_t width_, rows_;
    bool topDown_;
    uint32_t row_ = 0;
    uint32_t x_ = 0;
    uint8_t* out_ = nullptr;
};

pw_result endedInside(Source& in, Failure& failure, bool fourBits, const char* where, uint32_t row) {
    if (in.failed()) return failure.set(PW_ERROR_READ, "BMP: the input could not be read");
    return failure.set(PW_ERROR_TRUNCATED, "BMP: %s data ends %s at row %u", fourBits ? "RLE4" : "RLE8", where, row);
}

// An absolute run of count pixels: RLE8 stores a byte each, RLE4 two to a byte; the
// stored bytes are padded to an even number. False when the data ends inside it.
bool absoluteRun(Source& in, RleCanvas& canvas, uint32_t count, bool fourBits) {
    const uint32_t bytes = fourBits ? (count + 1) / 2 : count;
    uint8_t held[256];
    const size_t got = in.read(held, bytes + (bytes & 1));
    if (got < bytes) std::memset(held + got, 0, bytes - got);
    if (fourBits)
        canvas.copyNibbles(held, count);
    else
        canvas.copy(held, count);
    return got >= bytes;
}

}  // namespace

pw_result decodeBmpRle(Source& in, const BmpHeader& h, pw_image& image, Failure& failure) {
    const bool fourBits = h.compression == kBmpRle4;
    RleCanvas canvas(image, h);
    for (;;) {
        const uint8_t count = in.byte(), value = in.byte();
        if (in.ended())
            return canvas.complete() ? PW_OK : endedInside(in, failure, fourBits, "early", canvas.imageRowIndex());
        if (count != 0) {
            if (fourBits)
                canvas.fill(count, value >> 4, value & 15);
            else
                canvas.fill(count, value, value);
        } else if (value == 0) {
            if (!canvas.nextRow()) return PW_OK;
        } else if (value == 1) {
            return PW_OK;
        } else if (value == 2) {
            const uint8_t dx = in.byte(), dy = in.byte();
            if (in.ended()) return endedInside(in, failure, fourBits, "inside a delta", canvas.imageRowIndex());
            if (!canvas.moveBy(dx, dy)) return PW_OK;
        } else if (!absoluteRun(in, canvas, value, fourBits)) {
            return endedInside(in, failure, fourBits, "inside an absolute run", canvas.imageRowIndex());
        }
    }
}

}  // namespace pwcore
