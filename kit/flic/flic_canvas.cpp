// Translated, clipped writes of runs into the active buffer.
#include <algorithm>
#include <cstring>

#include "flic_chunks.h"

namespace {

// Narrows a run at column x of n pixels to a buffer width columns wide; false when none is left.
bool clipRun(int32_t width, int32_t& x, int32_t& n, int32_t& skipped) {
    skipped = x < 0 ? std::min(-x, n) : 0;
    x += skipped;
    n -= skipped;
    if (x >= width) return false;
    n = std::min(n, width - x);
    return n > 0;
}

}  // namespace

void FlicCanvas::put(uint8_t* row, int32_t x, const uint8_t* src, int32_t n) const {
    int32_t skipped;
    if (!row || !clipRun(area.bufferWidth, x, n, skipped)) return;
    src += skipped;
    uint8_t* out = row + x;
    for (int32_t j = 0; j < n; ++j) out[j] = flicRemap[src[j]];
}

void FlicCanvas::place(uint8_t* row, int32_t x, const uint8_t* src, int32_t n) const {
    int32_t skipped;
    if (!row || !clipRun(area.bufferWidth, x, n, skipped)) return;
    std::memcpy(row + x, src + skipped, static_cast<size_t>(n));
}

void FlicCanvas::fill(uint8_t* row, int32_t x, uint8_t value, int32_t n) const {
    int32_t skipped;
    if (!row || !clipRun(area.bufferWidth, x, n, skipped)) return;
    std::memset(row + x, flicRemap[value], static_cast<size_t>(n));
}
