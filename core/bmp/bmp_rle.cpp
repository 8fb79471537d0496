// SPDX-License-Identifier: MIT
#include "bmp_rle.h"

namespace pwcore {

// RLE8 runs and absolute runs that stay inside a wholly visible row, taken straight from
// bytes (available of them), as many as follow each other; the escapes and whatever nears
// the row's end are left to the general path. Gives the bytes used. Pixels go in blocks
// of 16, whose tail past a run is written over by the next one; what the last leaves
// past the column reached gets colour 0 back.
size_t BmpRleCanvas::drawWholeRow8(const uint8_t* bytes, size_t available) {
    if (!out_ || w_.base != 0 || w_.firstColumn != 0 || w_.endColumn != w_.width) return 0;
    const uint32_t width = w_.width;
    constexpr size_t kLongest = 2 + 256;  // an escape, 255 values and the pad byte
    size_t used = 0;
    while (available - used >= kLongest) {
        const uint32_t count = bytes[used], value = bytes[used + 1];
        const uint32_t n = count != 0 ? count : value;
        if ((count == 0 && value < 3) || uint64_t{x_} + ((n + 15) & ~15u) > width) break;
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
    if (used != 0) std::memset(out_ + x_, 0, std::min(16u, width - x_));
    return used;
}

namespace {

pw_result endedInside(Source& in, Failure& failure, bool fourBits, const char* where, uint32_t row) {
    if (in.failed()) return failure.set(PW_ERROR_READ, "BMP: the input could not be read");
    return failure.set(PW_ERROR_TRUNCATED, "BMP: %s data ends %s at row %u", fourBits ? "RLE4" : "RLE8", where, row);
}

}  // namespace

pw_result decodeBmpRle(Source& in, const BmpHeader& h, pw_image& image, Failure& failure) {
    const bool fourBits = h.compression == kBmpRle4;
    BmpRleWindow window;
    window.width = window.endColumn = h.width;
    window.rows = window.endRow = h.rows;
    window.topDown = h.topDown;
    window.origin = image.pixels;
    window.step = static_cast<ptrdiff_t>(image.stride);
    BmpRleCanvas canvas(window);
    canvas.clear();
    switch (decodeBmpRuns(in, canvas, fourBits)) {
    case BmpRleEnd::whole: return PW_OK;
    case BmpRleEnd::dataEnded:
        return canvas.complete() ? PW_OK : endedInside(in, failure, fourBits, "early", canvas.pictureRow());
    case BmpRleEnd::endedInDelta: return endedInside(in, failure, fourBits, "inside a delta", canvas.pictureRow());
    case BmpRleEnd::endedInRun: break;
    }
    return endedInside(in, failure, fourBits, "inside an absolute run", canvas.pictureRow());
}

}  // namespace pwcore
