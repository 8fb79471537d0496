// SPDX-License-Identifier: MIT
// Gathering the bytes of eight lanes that a mask keeps to the front, by one byte shuffle:
// what the run-length encoder and decoder of PCX lines both do sixteen bytes at a time.
// Internal to the core.
#pragma once

#if defined(__x86_64__) || defined(__i386__)

#include <array>
#include <cstdint>
#include <immintrin.h>

namespace pwcore::pcx {

// For each 8-bit mask, the shuffle that gathers the bytes whose bits are set to the front.
inline constexpr std::array<uint64_t, 256> kGather = [] {
    std::array<uint64_t, 256> table{};
    for (uint32_t mask = 0; mask < 256; ++mask) {
        uint64_t order = 0x8080808080808080ull;
        uint32_t placed = 0;
        for (uint32_t bit = 0; bit < 8; ++bit) {
            if (!(mask >> bit & 1)) continue;
            order &= ~(uint64_t{0xFF} << (8 * placed));
            order |= uint64_t{bit} << (8 * placed);
            ++placed;
        }
        table[mask] = order;
    }
    return table;
}();

// Stores the bytes of the low eight lanes of bytes that mask keeps, in order; writes 8
// bytes whatever it keeps.
__attribute__((target("ssse3,popcnt"))) inline uint8_t* gather(__m128i bytes, uint32_t mask, uint8_t* out) {
    const __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kGather[mask]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, order));
    return out + __builtin_popcount(mask);
}

}  // namespace pwcore::pcx

#endif
