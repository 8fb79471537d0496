// SPDX-License-Identifier: MIT
// One table lookup a byte, from src to out: eight looked-up bytes gathered into one
// 8-byte store, so that no store can seem to the compiler to change the table or the
// bytes still to be read. Internal to the kit.
#pragma once

#include <cstdint>
#include <cstring>

inline void mapBytes(uint8_t* out, const uint8_t* src, int32_t n, const uint8_t* table) {
    int32_t j = 0;
    for (; j + 8 <= n; j += 8) {
        const uint8_t* s = src + j;
        const uint64_t eight = uint64_t{table[s[0]]} | uint64_t{table[s[1]]} << 8 | uint64_t{table[s[2]]} << 16 |
                               uint64_t{table[s[3]]} << 24 | uint64_t{table[s[4]]} << 32 |
                               uint64_t{table[s[5]]} << 40 | uint64_t{table[s[6]]} << 48 |
                               uint64_t{table[s[7]]} << 56;
        std::memcpy(out + j, &eight, 8);
    }
    for (; j < n; ++j) out[j] = table[src[j]];
}
