// SPDX-License-Identifier: MIT
#include "pcx_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
constexpr uint32_t kLongestSurplus = 62;  // a run of 63 that starts on a line's last byte
static_assert(4u * 65535u + kLongestSurplus <= kPwLineBufferSize);
static_assert(std::endian::native == std::endian::little, "runs are found in 8-byte words");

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

PcxLineDecoder::PcxLineDecoder(int8_t planes, uint16_t bytesPerLine)
    : line_(pwState.lineBuffer),
      // A plane count below 1 describes no bytes.
      total_(planes > 0 ? static_cast<uint32_t>(planes) * bytesPerLine : 0),
      kept_(std::min(total_, 4u * bytesPerLine)) {}

// Moves the previous line's surplus to the front, where this line starts. Positions of
// this line are held at line_[pos] below kept_ and at line_[kept_ + pos - total_] from
// total_ on; only a line shorter than a surplus needs the second form here.
void PcxLineDecoder::takeCarry() {
    if (surplus_ == 0) return;
    std::memmove(line_, line_ + kept_, surplus_);
    if (kept_ == total_) return;
    for (uint32_t pos = std::max(kept_, total_); pos < surplus_; ++pos)
        line_[kept_ + pos - total_] = line_[pos];
}

void PcxLineDecoder::fill(uint32_t at, uint8_t value, uint32_t count) {
    const uint32_t end = at + count;
    if (at < kept_) std::memset(line_ + at, value, std::min(end, kept_) - at);
    if (end > total_) {
        const uint32_t from = std::max(at, total_);
        std::memset(line_ + kept_ + (from - total_), value, end - from);
    }
}

// Five or more planes: the bytes of the dropped planes go nowhere, one byte at a time.
void PcxLineDecoder::decodeDropping(ByteSource& in, uint32_t pos) {
    while (pos < total_) {
        const uint8_t b = in.byte();
        if (in.ended()) return;
        if (b < 0xC0) {
            if (pos < kept_) line_[pos] = b;
            ++pos;
            continue;
        }
        const uint32_t count = b & 0x3Fu;
        const uint8_t value = in.byte();
        if (in.ended()) return;
        fill(pos, value, count);
        pos += count;
    }
    surplus_ = pos - total_;
}

// Every byte of the line is kept, and its surplus lies right after it, so position pos is
// line_[pos] throughout. The bytes are decoded straight from the reader's block: eight
// at a time while a block and a line have that many left (and one more input byte), one at a time near their ends.
// Every store is exact, so that a line cut short by the end of the data keeps its
// earlier bytes past the last decoded one.
void PcxLineDecoder::decodeKept(ByteSource& in, uint32_t pos) {
    uint8_t* const line = line_;
    const uint32_t total = total_;
    while (pos < total) {
        if (!in.fill()) return;
        const uint8_t* const start = in.current();
        const uint8_t* p = start;
        const uint8_t* const end = p + in.available();
        while (pos < total && p < end) {
            if (end - p >= 9 && total - pos >= 8) {
                const uint64_t w = load8(p);
                // A byte of the form 11xxxxxx starts a run: bits 7 and 6 both set.
                const uint64_t runs = w & (w << 1) & 0x8080808080808080ull;
                if (runs == 0) {
                    std::memcpy(line + pos, p, 8);
                    p += 8;
                    pos += 8;
                    continue;
                }
                const uint32_t literals = static_cast<uint32_t>(std::countr_zero(runs)) >> 3;
                if (literals != 0) {
                    copyShort(line + pos, p, literals);
                    p += literals;
                    pos += literals;
                }
                // The run's value byte is at most the ninth, still in the block.
                const uint32_t count = p[0] & 0x3Fu;
                storeRun(line + pos, p[1], count);
                p += 2;
                pos += count;
                continue;
            }
            const uint8_t b = *p;
            if (b < 0xC0) {
                line[pos++] = b;
                ++p;
                continue;
            }
            if (end - p < 2) break;  // the run's value comes with the next block
            const uint32_t count = b & 0x3Fu;
            storeRun(line + pos, p[1], count);
            p += 2;
            pos += count;
        }
        in.take(static_cast<size_t>(p - start));
        if (pos < total && in.available() == 1) {
            const uint32_t count = in.byte() & 0x3Fu;
            const uint8_t value = in.byte();
            if (in.ended()) return;
            storeRun(line + pos, value, count);
            pos += count;
        }
    }
    surplus_ = pos - total;
}

void PcxLineDecoder::decode(ByteSource& in) {
    takeCarry();
    const uint32_t pos = surplus_;
    surplus_ = 0;
    if (kept_ == total_)
        decodeKept(in, pos);
    else
        decodeDropping(in, pos);
}
