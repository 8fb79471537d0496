// SPDX-License-Identifier: MIT
#include "bmp_rle.h"

namespace pwcore {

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
