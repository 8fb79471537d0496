// SPDX-License-Identifier: MIT
#include "exact_pixels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Checks that a rectangle and a colour table are usable, finds the highest pixel value in a
// rectangle relative to a first index, and shifts pixel values by a constant. highestFileValue
// does not check its rectangle, so regionInActiveBuffer must have accepted it beforehand. The
// arithmetic wraps at 256, so a pixel below first counts as a high value: with first 10, pixel 9
// becomes 255.
bool regionInActiveBuffer(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy) {
    return pwState.active >= 0 && pwState.bits && minx >= 0 && miny >= 0 && minx <= maxx && miny <= maxy &&
           maxx < pwState.width && maxy < pwState.height;
}

bool usableColorTable(const PwColorTable* table) {
    return table && table->count >= 1 && table->first + table->count <= 256;
}

namespace {

// The writers scan the whole region before they write it, so this runs over every
// pixel: sixteen at a time where SSE2 is there.
uint8_t rowMaximum(const uint8_t* row, uint32_t count, uint8_t first) {
    uint32_t i = 0;
    uint8_t highest = 0;
#if defined(__SSE2__)
    const __m128i down = _mm_set1_epi8(static_cast<char>(first));
    __m128i most = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16)
        most = _mm_max_epu8(most, _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), down));
    alignas(16) uint8_t lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), most);
    for (uint8_t lane : lanes) highest = lane > highest ? lane : highest;
#endif
    // Takes the last pixels, at most 15, or the whole row where SSE2 is absent.
    for (; i < count; ++i) {
        const auto v = static_cast<uint8_t>(row[i] - first);
        highest = v > highest ? v : highest;
    }
    return highest;
}

}  // namespace

uint8_t highestFileValue(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, uint8_t first) {
    const auto columns = static_cast<uint32_t>(maxx - minx + 1);
    uint8_t highest = 0;
    // Stops early at 255, since no byte can be higher.
    for (int32_t y = miny; y <= maxy && highest < 255; ++y) {
        const uint8_t row = rowMaximum(pwBufferRow(y) + minx, columns, first);
        highest = row > highest ? row : highest;
    }
    return highest;
}

void rebasePixels(const uint8_t* in, uint32_t count, uint8_t add, uint8_t* out) {
    for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(in[i] + add);
}
