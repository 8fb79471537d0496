// SPDX-License-Identifier: MIT
#include "png/png_filter.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace pwcore {

namespace {

// Takes whichever of a (left), b (above) and c (above left) lies nearest to a + b - c, with ties
// going to a, then b. For a=10, b=20, c=12 the estimate is 18 and the distances are 8, 2 and 6, so
// b wins. The estimate runs from -255 to 510, so it needs int.
inline uint8_t paethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One filter type over one row; above is null for the first row (a row of zeros).
void filterWith(PngFilter type, const uint8_t* row, const uint8_t* above, size_t n, size_t bpp, uint8_t* out) {
    // The first pixel has no left neighbour, so its bytes are handled apart; the cap keeps a row
    // shorter than bpp within bounds.
    const size_t lead = bpp < n ? bpp : n;
    switch (type) {
        case PngFilter::sub:
            std::memcpy(out, row, lead);
            for (size_t i = lead; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - row[i - bpp]);
            return;
        case PngFilter::up:
            // Subtracting a row of zeros changes nothing, so this falls to the plain copy at the
            // end.
            if (!above) break;
            for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i]);
            return;
        case PngFilter::average:
            for (size_t i = 0; i < lead; ++i) out[i] = static_cast<uint8_t>(row[i] - (above ? above[i] >> 1 : 0));
            // The sum is taken in int and halved before the cast: 255 and 255 give 510, then 255,
            // with no carry lost.
            for (size_t i = lead; i < n; ++i)
                out[i] = static_cast<uint8_t>(row[i] - ((row[i - bpp] + (above ? above[i] : 0)) >> 1));
            return;
        case PngFilter::paeth:
            // With b and c zero the estimate equals a, so Paeth always predicts the left byte, as
            // sub does.
            if (!above) {
                filterWith(PngFilter::sub, row, above, n, bpp, out);
                return;
            }
            for (size_t i = 0; i < lead; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i]);
            for (size_t i = lead; i < n; ++i)
                out[i] = static_cast<uint8_t>(row[i] - paethPredictor(row[i - bpp], above[i], above[i - bpp]));
            return;
        default: break;
    }
    std::memcpy(out, row, n);
}

uint64_t signedSum(const uint8_t* bytes, size_t n) {
    uint64_t sum = 0;
    // Bytes count by their distance from zero either way: 255 is -1 and adds 1, 128 adds 128.
    for (size_t i = 0; i < n; ++i) sum += static_cast<uint64_t>(std::abs(static_cast<int8_t>(bytes[i])));
    return sum;
}

}  // namespace

void filterPngRow(const PackedRows& rows, uint32_t y, PngFilter mode, uint8_t* out, uint8_t* scratch) {
    const uint8_t* row = rows.row(y);
    const uint8_t* above = y > 0 ? rows.row(y - 1) : nullptr;
    const size_t n = rows.rowBytes;
    if (mode != PngFilter::adaptive) {
        out[0] = static_cast<uint8_t>(mode);
        filterWith(mode, row, above, n, rows.bpp, out + 1);
        return;
    }
    // The best so far stays in out, each next try goes to scratch and swaps in when it wins.
    out[0] = 0;
    filterWith(PngFilter::none, row, above, n, rows.bpp, out + 1);
    uint64_t best = signedSum(out + 1, n);
    for (PngFilter type : {PngFilter::sub, PngFilter::up, PngFilter::average, PngFilter::paeth}) {
        filterWith(type, row, above, n, rows.bpp, scratch);
        const uint64_t sum = signedSum(scratch, n);
        // A tie keeps the earlier type, so an all-zero row stays with none.
        if (sum >= best) continue;
        best = sum;
        out[0] = static_cast<uint8_t>(type);
        std::memcpy(out + 1, scratch, n);
    }
}

}  // namespace pwcore
