// SPDX-License-Identifier: MIT
#include "pcx/pcx_lines.h"

#include <bit>

#include "pcx/pcx_gather.h"

namespace pwcore::pcx {

namespace {

static_assert(std::endian::native == std::endian::little, "runs are found in 8-byte words");

constexpr uint8_t kRunFlag = 0xC0;  // a byte of the form 11nnnnnn counts a run of nnnnnn

uint64_t load8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Stores of 0 to 7 bytes with no call: two overlapping stores cover each length.
[[gnu::always_inline]] inline void copyShort(uint8_t* dest, const uint8_t* src, uint32_t count) {
    if (count >= 4) {
        std::memcpy(dest, src, 4);
        std::memcpy(dest + count - 4, src + count - 4, 4);
    } else if (count >= 2) {
        std::memcpy(dest, src, 2);
        std::memcpy(dest + count - 2, src + count - 2, 2);
    } else if (count == 1) {
        dest[0] = src[0];
    }
}

// A run of count (0 to 63) bytes, in 8-byte stores; the last one may overlap the one before.
// Short runs take two overlapping stores of 4 or 2 bytes, a lone byte one store.
[[gnu::always_inline]] inline void storeRun(uint8_t* dest, uint8_t value, uint32_t count) {
    if (count == 1) {
        dest[0] = value;
    } else if (count >= 8) {
        const uint64_t w = 0x0101010101010101ull * value;
        for (uint32_t i = 0; i + 8 < count; i += 8) std::memcpy(dest + i, &w, 8);
        std::memcpy(dest + count - 8, &w, 8);
    } else if (count >= 4) {
        const uint32_t w = 0x01010101u * value;
        std::memcpy(dest, &w, 4);
        std::memcpy(dest + count - 4, &w, 4);
    } else if (count >= 2) {
        const auto w = static_cast<uint16_t>(0x0101u * value);
        std::memcpy(dest, &w, 2);
        std::memcpy(dest + count - 2, &w, 2);
    }
}

}  // namespace

// Eight bytes at a time while the input and the line have that many left (and one more
// input byte, for a run's value), one at a time near their ends.
const uint8_t* decodeRunsBytewise(const uint8_t* p, const uint8_t* end, uint8_t* line, uint32_t& pos, uint32_t total) {
    uint32_t at = pos;
    while (at < total && p < end) {
        if (end - p >= 9 && total - at >= 8) {
            const uint64_t w = load8(p);
            // A count byte has bits 7 and 6 both set.
            const uint64_t runs = w & (w << 1) & 0x8080808080808080ull;
            if (runs == 0) {
                std::memcpy(line + at, p, 8);
                p += 8;
                at += 8;
                continue;
            }
            const uint32_t literals = static_cast<uint32_t>(std::countr_zero(runs)) >> 3;
            if (literals != 0) {
                copyShort(line + at, p, literals);
                p += literals;
                at += literals;
            }
            // The run's value byte is at most the ninth, still before end.
            const uint32_t count = p[0] & 0x3Fu;
            storeRun(line + at, p[1], count);
            p += 2;
            at += count;
            continue;
        }
        const uint8_t b = *p;
        if (b < kRunFlag) {
            line[at++] = b;
            ++p;
            continue;
        }
        if (end - p < 2) break;
        storeRun(line + at, p[1], b & 0x3Fu);
        at += b & 0x3Fu;
        p += 2;
    }
    pos = at;
    return p;
}

#if defined(__x86_64__) || defined(__i386__)

namespace {

// The lanes whose bits mask sets, as bytes of all ones.
__attribute__((target("ssse3"))) inline __m128i laneMask(uint32_t mask) {
    const __m128i bit = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i spread = _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(mask)),
                                            _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
    return _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
}

// Which lanes of a block that begins at a code hold count bytes, from the lanes of bytes
// of 192 up (high): such a byte is a count unless the byte before it is one, so in each
// stretch of them the counts are its first, third, fifth ... byte. Adding a stretch's
// first bit to it clears the stretch: that picks the stretches that begin at even lanes.
inline uint32_t countLanes(uint32_t high) {
    const uint32_t starts = high & ~(high << 1);
    const uint32_t evenStretches = high & ~(high + (starts & 0x5555u));
    return (evenStretches & 0x5555u) | (high & ~evenStretches & 0xAAAAu);
}

// Positions of a stretch of the line, the stretch that is saved while its blocks are decoded.
constexpr uint32_t kStretch = 512 + 16;

// One block of sixteen input bytes at p, the first a code, decoded to out. Lone bytes
// and runs of zero, one and two are gathered by shuffles: a run of two's count lane
// takes its value, so that both lanes stay; every other count lane and a run of zero's
// value go. The block ends before a run of three or more and before a count in its last
// lane, whose value lies in the next block. Gives the input bytes used; the 16 bytes
// from out on are written, those past the pixels it adds with no meaning.
__attribute__((target("ssse3,popcnt,bmi"))) inline uint32_t decodeBlock(const uint8_t* p, uint8_t* out,
                                                                        uint32_t& added) {
    const __m128i two = _mm_set1_epi8(static_cast<char>(0xC2)), none = _mm_set1_epi8(static_cast<char>(kRunFlag));
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Bit 7 of a byte and its bit 6 (moved up by one) both set: 192 or more.
    const auto high = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(bytes, _mm_slli_epi16(bytes, 1))));
    if (high == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        added = 16;
        return 16;
    }
    const uint32_t counts = countLanes(high);
    const auto upToTwo = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, two), bytes)));
    const uint32_t longer = counts & ~upToTwo;
    const uint32_t lanes = longer != 0 ? static_cast<uint32_t>(__builtin_ctz(longer)) : 16 - (counts >> 15);
    const uint32_t twos = counts & static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, two)));
    const uint32_t zeros = counts & static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, none)));
    const uint32_t keep = ~(counts & ~twos) & ~(zeros << 1) & ((1u << lanes) - 1);
    const __m128i pairs = laneMask(twos);
    const __m128i filled = _mm_or_si128(_mm_and_si128(pairs, _mm_srli_si128(bytes, 1)), _mm_andnot_si128(pairs, bytes));
    gather(_mm_srli_si128(filled, 8), keep >> 8, gather(filled, keep & 0xFFu, out));
    added = static_cast<uint32_t>(__builtin_popcount(keep));
    return lanes;
}

}  // namespace

// Blocks of sixteen input bytes while the input has seventeen and the line sixteen
// positions left; a run of three or more is stored on its own. The line is taken a
// stretch at a time: its bytes are saved first, and those past the last pixel that the
// blocks' stores wrote over get their bytes back, so that only the pixels are written.
__attribute__((target("ssse3,popcnt,bmi"))) const uint8_t* decodeRunsVector(const uint8_t* p, const uint8_t* end,
                                                                             uint8_t* line, uint32_t& pos,
                                                                             uint32_t total) {
    uint32_t at = pos;
    uint8_t saved[kStretch];
    while (end - p >= 17 && at < total && total - at >= 16) {
        const uint32_t from = at, limit = std::min(total, at + kStretch);
        std::memcpy(saved, line + from, limit - from);
        uint32_t written = at;  // the end of the blocks' stores
        while (end - p >= 17 && at + 16 <= limit) {
            if (p[0] > 0xC2) {
                const uint32_t count = p[0] & 0x3Fu;
                storeRun(line + at, p[1], count);
                at += count;
                p += 2;
                continue;
            }
            uint32_t added;
            p += decodeBlock(p, line + at, added);
            written = std::max(written, at + 16);
            at += added;
        }
        if (written > at) std::memcpy(line + at, saved + (at - from), written - at);
    }
    pos = at;
    return p;
}

bool pcxVectorDecoderAvailable() {
    return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
}

#else

const uint8_t* decodeRunsVector(const uint8_t* p, const uint8_t*, uint8_t*, uint32_t&, uint32_t) { return p; }
bool pcxVectorDecoderAvailable() { return false; }

#endif

const uint8_t* decodeRunsFrom(const uint8_t* p, const uint8_t* end, uint8_t* line, uint32_t& pos, uint32_t total) {
    if (pcxVectorDecoderAvailable()) p = decodeRunsVector(p, end, line, pos, total);
    return decodeRunsBytewise(p, end, line, pos, total);
}

// Positions of this line are held at line_[pos] below kept_ and at
// line_[kept_ + pos - total_] from total_ on; only a line shorter than a surplus needs
// the second form here.
uint32_t LineRuns::takeCarry() {
    const uint32_t surplus = surplus_;
    surplus_ = 0;
    if (surplus == 0) return 0;
    std::memmove(line_, line_ + kept_, surplus);
    if (kept_ == total_) return surplus;
    for (uint32_t pos = std::max(kept_, total_); pos < surplus; ++pos) line_[kept_ + pos - total_] = line_[pos];
    return surplus;
}

void LineRuns::fill(uint32_t at, uint8_t value, uint32_t count) {
    const uint32_t end = at + count;
    if (at < kept_) std::memset(line_ + at, value, std::min(end, kept_) - at);
    if (end > total_) {
        const uint32_t from = std::max(at, total_);
        std::memset(line_ + kept_ + (from - total_), value, end - from);
    }
}

}  // namespace pwcore::pcx
