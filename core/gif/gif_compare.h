// SPDX-License-Identifier: MIT
// Finding where two rows of values differ, many bytes at a time: most rows of most frames
// are alike, and most pixels of a row go on as the one before. Internal to the core (the
// kit's GIF writer shares it).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pwcore {

static_assert(std::endian::native == std::endian::little, "the first differing byte is the lowest");

inline uint64_t loadEight(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

#if defined(__SSE2__)
// One bit for each of the 32 bytes from a and b, set where they hold the same value.
inline uint32_t sameBytes(const uint8_t* a, const uint8_t* b) {
    const auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const auto low = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(a), load(b))));
    const auto high = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(a + 16), load(b + 16))));
    return low | high << 16;
}
#endif

// The first i in [from, to) where a[i] != b[i], or to.
inline uint32_t firstDifference(const uint8_t* a, const uint8_t* b, uint32_t from, uint32_t to) {
    uint32_t i = from;
#if defined(__SSE2__)
    for (; i + 32 <= to; i += 32)
        if (const uint32_t same = sameBytes(a + i, b + i); same != 0xFFFFFFFFu)
            return i + static_cast<uint32_t>(std::countr_zero(~same));
#endif
    for (; i + 8 <= to; i += 8)
        if (const uint64_t x = loadEight(a + i) ^ loadEight(b + i))
            return i + static_cast<uint32_t>(std::countr_zero(x)) / 8;
    for (; i < to; ++i)
        if (a[i] != b[i]) return i;
    return to;
}

// The last i in [from, to) where a[i] != b[i], or from - 1.
inline int64_t lastDifference(const uint8_t* a, const uint8_t* b, uint32_t from, uint32_t to) {
    int64_t i = to;
#if defined(__SSE2__)
    for (; i - 32 >= from; i -= 32)
        if (const uint32_t same = sameBytes(a + i - 32, b + i - 32); same != 0xFFFFFFFFu)
            return i - 1 - std::countl_zero(~same);
#endif
    for (; i - 8 >= from; i -= 8)
        if (const uint64_t x = loadEight(a + i - 8) ^ loadEight(b + i - 8)) return i - 1 - std::countl_zero(x) / 8;
    for (--i; i >= from; --i)
        if (a[i] != b[i]) return i;
    return int64_t{from} - 1;
}

// Calls f(i) for every i in [1, n) where p[i] != p[i - 1]: where a run of one value begins.
template <typename F>
void forEachRunStart(const uint8_t* p, uint32_t n, F&& f) {
    uint32_t i = 1;
#if defined(__SSE2__)
    for (; i + 32 <= n; i += 32)
        for (uint32_t starts = ~sameBytes(p + i, p + i - 1); starts != 0; starts &= starts - 1)
            f(i + static_cast<uint32_t>(std::countr_zero(starts)));
#endif
    for (; i < n; ++i)
        if (p[i] != p[i - 1]) f(i);
}

}  // namespace pwcore
