// SPDX-License-Identifier: MIT
#include "bmp_rle.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pwcore {

namespace {

// Bytes that a code far from the row's end may write past its last pixel, and that the
// blocks of an absolute run may read past its stored values.
constexpr uint32_t kSlack = 64;

// A code far from the row's end: its pixels go in 16-byte blocks, which may run on past
// them (the next code writes over that): a run's value in one block or more, an
// absolute run's bytes in four or more, so that most codes take no loop.
void storeBlocks(uint8_t* out, const uint8_t* in, uint32_t count, uint32_t n) {
#if defined(__SSE2__)
    if (count != 0) {
        const __m128i fill = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(in[1] * 0x01010101u)), 0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), fill);
        for (uint32_t i = 16; i < n; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), fill);
        return;
    }
    auto copyBlock = [&](uint32_t i) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 + i)));
    };
    for (uint32_t i = 0; i < kSlack; i += 16) copyBlock(i);
    for (uint32_t i = kSlack; i < n; i += 16) copyBlock(i);
#else
    if (count != 0)
        std::memset(out, in[1], n);
    else
        std::memcpy(out, in + 2, n);
#endif
}

pw_result endedInside(Source& in, Failure& failure, bool fourBits, const char* where, uint32_t row) {
    if (in.failed()) return failure.set(PW_ERROR_READ, "BMP: the input could not be read");
    return failure.set(PW_ERROR_TRUNCATED, "BMP: %s data ends %s at row %u", fourBits ? "RLE4" : "RLE8", where, row);
}

}  // namespace

// The codes of one row from in on while each one's bytes, and what its blocks read past
// them, lie before end; stops there or at an escape that is no absolute run. Codes near
// the row's end are drawn exactly, clipped at its edge. Pixels past the column reached
// that the blocks wrote get colour 0 back: nothing had drawn there yet in this row.
const uint8_t* BmpRleCanvas::drawRow8(const uint8_t* in, const uint8_t* end, uint8_t* row, uint32_t& column) const {
    const uint32_t width = w_.width;
    uint32_t x = column;
    while (end - in >= 2) {
        const uint32_t count = in[0], value = in[1];
        if (count == 0 && value < 3) break;
        const uint32_t n = count != 0 ? count : value;
        if (static_cast<size_t>(end - in) < 2 + kSlack + (count != 0 ? 0 : n)) break;
        const uint32_t to = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{x} + n, width));
        if (uint64_t{x} + n + kSlack <= width)
            storeBlocks(row + x, in, count, n);
        else if (count != 0)
            std::memset(row + x, static_cast<int>(value), to - x);
        else
            std::memcpy(row + x, in + 2, to - x);
        in += count != 0 ? 2 : 2 + ((n + 1) & ~1u);
        x = to;
    }
    if (x != column) std::memset(row + x, 0, std::min(kSlack, width - x));
    column = x;
    return in;
}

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
