// SPDX-License-Identifier: MIT
// Run-length encoding of a PCX scan line: one byte at a time, or sixteen at a time. Pure
// code, shared by the core's writer and the kit's.
#include "pcx/pcx_encode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "pcx/pcx_gather.h"

namespace pwcore {

namespace {

constexpr uint32_t kLongestRun = 63;

uint64_t load8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// How many bytes from line[0] equal it, up to limit; eight compared at a time.
uint32_t runLength(const uint8_t* line, uint32_t limit) {
    const uint64_t same = 0x0101010101010101ull * line[0];
    uint32_t run = 1;
    for (; run + 8 <= limit; run += 8) {
        const uint64_t differ = load8(line + run) ^ same;
        if (differ != 0) return run + (static_cast<uint32_t>(std::countr_zero(differ)) >> 3);
    }
    while (run < limit && line[run] == line[0]) ++run;
    return run;
}

// Flags with 0x80 every byte of x that is zero; the lowest flag is always exact.
uint64_t zeroBytes(uint64_t x) {
    return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
}

// A lone byte below 192 stands for itself, anything else needs a count byte. Both bytes
// are stored either way, the second counting only for 192 up, so there is no branch on
// the value.
uint8_t* putLone(uint8_t value, uint8_t* out) {
    const uint32_t counted = value >= 0xC0;
    out[1] = value;
    out[0] = static_cast<uint8_t>(counted ? 0xC1u : value);
    return out + 1 + counted;
}

uint8_t* putRun(uint8_t value, uint32_t run, uint8_t* out) {
    out[0] = static_cast<uint8_t>(0xC0 | run);
    out[1] = value;
    return out + 2;
}

// Encodes line[i, length) one code at a time.
uint8_t* encodeRest(const uint8_t* line, uint32_t i, uint32_t length, uint8_t* out) {
    while (i < length) {
        if (i + 1 == length || line[i + 1] != line[i]) {
            out = putLone(line[i++], out);
            continue;
        }
        const uint32_t run = runLength(line + i, std::min(length - i, kLongestRun));
        out = putRun(line[i], run, out);
        i += run;
    }
    return out;
}

}  // namespace

// Where eight bytes are compared with their successors at once, a lone byte costs no
// test of its own. At most one spare byte is written past the end.
uint8_t* encodePcxLineBytewise(const uint8_t* line, uint32_t length, uint8_t* out) {
    uint32_t i = 0;
    while (i + 9 <= length) {
        const uint64_t equalNext = zeroBytes(load8(line + i) ^ load8(line + i + 1));
        if (equalNext == 0) {
            for (uint32_t k = 0; k < 8; ++k) out = putLone(line[i + k], out);
            i += 8;
            continue;
        }
        const uint32_t lone = static_cast<uint32_t>(std::countr_zero(equalNext)) >> 3;
        for (uint32_t k = 0; k < lone; ++k) out = putLone(line[i + k], out);
        i += lone;
        const uint32_t run = runLength(line + i, std::min(length - i, kLongestRun));
        out = putRun(line[i], run, out);
        i += run;
    }
    return encodeRest(line, i, length, out);
}

#if defined(__x86_64__) || defined(__i386__)

using pcx::gather;

// Sixteen bytes at a time, every block sixteen on from the last, so that no load waits
// for the block before. Every lane whose byte differs from the next ends a run; a run's
// length is its lane less the lane after the previous end, or, before the block's first
// end, its lane plus one plus the bytes carried in: the run left open at the end of the
// block before (at most 15, so a run found here is at most 31). Each lane gives a
// count-or-value byte and its value byte, and a gather keeps the ones the codes need.
// Sixteen equal bytes more begin a long run, coded on its own from where it starts.
__attribute__((target("ssse3,popcnt"))) uint8_t* encodePcxLineVector(const uint8_t* line, uint32_t length,
                                                                      uint8_t* out) {
    const __m128i lanePlusOne = _mm_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const __m128i one = _mm_set1_epi8(1), counted = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i highestLone = _mm_set1_epi8(static_cast<char>(0xBF)), all = _mm_set1_epi8(-1);
    uint32_t p = 0, carried = 0;
    while (p + 17 <= length) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + p + 1));
        const __m128i same = _mm_cmpeq_epi8(bytes, next);
        const uint32_t ends = ~static_cast<uint32_t>(_mm_movemask_epi8(same)) & 0xFFFF;
        if (ends == 0) {
            const uint32_t start = p - carried;
            const uint32_t run = runLength(line + start, std::min(length - start, kLongestRun));
            out = putRun(line[start], run, out);
            p = start + run;
            carried = 0;
            continue;
        }
        const __m128i end = _mm_andnot_si128(same, all);
        const __m128i counts = _mm_add_epi8(lanePlusOne, _mm_set1_epi8(static_cast<char>(carried)));
        // The count after the last end at or before each lane, by a running maximum.
        __m128i after = _mm_and_si128(end, counts);
        after = _mm_max_epu8(after, _mm_slli_si128(after, 1));
        after = _mm_max_epu8(after, _mm_slli_si128(after, 2));
        after = _mm_max_epu8(after, _mm_slli_si128(after, 4));
        after = _mm_max_epu8(after, _mm_slli_si128(after, 8));
        const __m128i runs = _mm_sub_epi8(counts, _mm_slli_si128(after, 1));
        const __m128i alone = _mm_and_si128(_mm_cmpeq_epi8(runs, one),
                                            _mm_cmpeq_epi8(_mm_min_epu8(bytes, highestLone), bytes));
        const __m128i first = _mm_or_si128(_mm_and_si128(alone, bytes), _mm_andnot_si128(alone, _mm_or_si128(runs, counted)));
        const __m128i keepValue = _mm_andnot_si128(alone, end);
        const __m128i low = _mm_unpacklo_epi8(first, bytes), high = _mm_unpackhi_epi8(first, bytes);
        const auto keepLow = static_cast<uint32_t>(_mm_movemask_epi8(_mm_unpacklo_epi8(end, keepValue)));
        const auto keepHigh = static_cast<uint32_t>(_mm_movemask_epi8(_mm_unpackhi_epi8(end, keepValue)));
        out = gather(low, keepLow & 0xFF, out);
        out = gather(_mm_srli_si128(low, 8), keepLow >> 8, out);
        out = gather(high, keepHigh & 0xFF, out);
        out = gather(_mm_srli_si128(high, 8), keepHigh >> 8, out);
        carried = static_cast<uint32_t>(__builtin_clz(ends)) - 16;  // the lanes after the last end
        p += 16;
    }
    return encodeRest(line, p - carried, length, out);
}

bool pcxVectorEncoderAvailable() {
    static const bool available = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    return available;
}

#else

uint8_t* encodePcxLineVector(const uint8_t* line, uint32_t length, uint8_t* out) {
    return encodePcxLineBytewise(line, length, out);
}

bool pcxVectorEncoderAvailable() { return false; }

#endif

uint8_t* encodePcxLine(const uint8_t* line, uint32_t length, uint8_t* out) {
    return pcxVectorEncoderAvailable() ? encodePcxLineVector(line, length, out)
                                       : encodePcxLineBytewise(line, length, out);
}

}  // namespace pwcore
