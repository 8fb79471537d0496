// SPDX-License-Identifier: MIT
#include "pcx/pcx_lines.h"

#include <bit>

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
const uint8_t* decodeRunsFrom(const uint8_t* p, const uint8_t* end, uint8_t* line, uint32_t& pos, uint32_t total) {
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
