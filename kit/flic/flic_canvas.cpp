// Translated, clipped writes of runs into the active buffer.
#include <algorithm>
#include <cstring>

#include "flic_chunks.h"

namespace {

// Narrows a run at column x of n pixels to the buffer's columns; false when none is left.
bool clipRun(int32_t& x, int32_t& n, int32_t& skipped) {
    const int32_t width = pwState.width;
    skipped = x < 0 ? std::min(-x, n) : 0;
    x += skipped;
    n -= skipped;
    if (x >= width) return false;
    n = std::min(n, width - x);
    return n > 0;
}

}  // namespace

void FlicCanvas::put(uint8_t* row, int32_t x, const uint8_t* src, int32_t n) {
    int32_t skipped;
    if (!row || !clipRun(x, n, skipped)) return;
    src += skipped;
    uint8_t* out = row + x;
    for (int32_t j = 0; j < n; ++j) out[j] = flicRemap[src[j]];
}

void FlicCanvas::place(uint8_t* row, int32_t x, const uint8_t* src, int32_t n) {
    int32_t skipped;
    if (!row || !clipRun(x, n, skipped)) return;
    std::memcpy(row + x, src + skipped, static_cast<size_t>(n));
}

void FlicCanvas::fill(uint8_t* row, int32_t x, uint8_t value, int32_t n) {
    int32_t skipped;
    if (!row || !clipRun(x, n, skipped)) return;
    std::memset(row + x, flicRemap[value], static_cast<size_t>(n));
}
