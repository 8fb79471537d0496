// SPDX-License-Identifier: MIT
// The two delta chunks: only the lines that changed, and in them only the spans that did.
#include <bit>
#include <cstring>

#include "flic/flic_packets.h"

namespace pwcore::flic {

namespace {

// Unchanged pixels between two changes cost a byte each when copied along, a new packet
// two; up to this many are copied, so that the two changes share a packet.
constexpr int32_t kMergedGap = 2;
// Skips are bytes: a longer gap is crossed by empty packets (a skip of 255 and nothing
// copied), two bytes each, which every reader takes as a plain skip.
constexpr int32_t kLongestSkip = 255;
constexpr uint32_t kMostLinePackets[] = {255, 0x3FFF};  // line delta, word delta
constexpr uint32_t kMostSkippedLines = 16384;

// The first column from x on where the two rows differ, width when none does; eight
// pixels a step, as most of a changed row is often unchanged.
int32_t firstChange(const uint8_t* before, const uint8_t* now, int32_t x, int32_t width) {
    for (; x + 8 <= width; x += 8) {
        uint64_t a, b;
        std::memcpy(&a, before + x, 8);
        std::memcpy(&b, now + x, 8);
        if (a != b) {
            const uint64_t d = a ^ b;
            return x + ((std::endian::native == std::endian::little ? std::countr_zero(d) : std::countl_zero(d)) >> 3);
        }
    }
    while (x < width && before[x] == now[x]) ++x;
    return x;
}

bool allEqual(const uint8_t* now, int32_t from, int32_t to) {
    for (int32_t x = from + 1; x < to; ++x)
        if (now[x] != now[from]) return false;
    return true;
}

// The end of the span of changes from c: unchanged pixels inside it are a short gap, or
// ones that continue a run of the new picture, which its run packet covers for nothing.
int32_t spanEnd(const uint8_t* before, const uint8_t* now, int32_t c, int32_t width) {
    int32_t e = c;
    while (e < width) {
        while (e < width && before[e] != now[e]) ++e;
        const int32_t next = firstChange(before, now, e, width);
        if (next == width) break;
        if (next - e > kMergedGap && !allEqual(now, e - 1, next + 1)) break;
        e = next;
    }
    return e;
}

// Crosses a gap longer than a skip with empty packets, leaving at most 255 before c.
void crossLongGaps(int32_t c, int32_t& x, uint32_t& packets, Bytes& out) {
    for (; c - x > kLongestSkip; x += kLongestSkip, ++packets) {
        out.push_back(kLongestSkip);
        out.push_back(0);
    }
}

// One line of a line delta (type 12) after its packet count.
bool byteDeltaLine(const uint8_t* before, const uint8_t* now, int32_t width, Bytes& out) {
    const size_t countAt = out.size();
    out.push_back(0);
    uint32_t packets = 0;
    int32_t x = 0;
    for (int32_t c = firstChange(before, now, 0, width); c < width; c = firstChange(before, now, x, width)) {
        crossLongGaps(c, x, packets, out);
        const int32_t e = spanEnd(before, now, c, width);
        packets += putPackets(now + c, e - c, kByteDeltaPackets, static_cast<uint8_t>(c - x), out);
        x = e;
    }
    out[countAt] = static_cast<uint8_t>(packets);
    return packets <= kMostLinePackets[0];
}

// One line of a word delta (type 7), without the line skips before it. Spans are pixel
// pairs: one of odd length takes in the pixel after it, or at the line's end the one
// before it. A whole odd line changed would need the word that sets its last pixel,
// which some readers put at the end of their padded row: such a line is refused.
bool wordDeltaLine(const uint8_t* before, const uint8_t* now, int32_t width, Bytes& out) {
    int32_t c = firstChange(before, now, 0, width);
    int32_t e = spanEnd(before, now, c, width);
    if (c == 0 && e == width && (width & 1)) return false;
    const size_t countAt = out.size();
    putLe16(out, 0);
    uint32_t packets = 0;
    int32_t x = 0;
    while (c < width) {
        if ((e - c) & 1) (e < width ? ++e : --c);
        crossLongGaps(c, x, packets, out);
        packets += putPackets(now + c, (e - c) / 2, kWordDeltaPackets, static_cast<uint8_t>(c - x), out);
        x = e;
        c = firstChange(before, now, x, width);
        e = spanEnd(before, now, c, width);
    }
    storeLe16(out, countAt, static_cast<uint16_t>(packets));
    return packets <= kMostLinePackets[1];
}

bool sameRow(const Picture& a, const Picture& b, int32_t y) {
    return std::memcmp(a.row(y), b.row(y), a.width) == 0;
}

}  // namespace

bool encodeByteDelta(const Picture& before, const Picture& now, Bytes& out, size_t limit) {
    out.clear();
    int32_t top = 0;
    int32_t bottom = now.height;
    while (top < bottom && sameRow(before, now, top)) ++top;
    while (bottom > top && sameRow(before, now, bottom - 1)) --bottom;
    putLe16(out, static_cast<uint16_t>(top));
    putLe16(out, static_cast<uint16_t>(bottom - top));
    for (int32_t y = top; y < bottom && out.size() <= limit; ++y) {
        if (sameRow(before, now, y))
            out.push_back(0);
        else if (!byteDeltaLine(before.row(y), now.row(y), now.width, out))
            return false;
    }
    return out.size() <= limit;
}

bool encodeWordDelta(const Picture& before, const Picture& now, Bytes& out, size_t limit) {
    out.clear();
    putLe16(out, 0);
    uint32_t skipped = 0;
    uint16_t lines = 0;
    for (int32_t y = 0; y < now.height && out.size() <= limit; ++y) {
        if (sameRow(before, now, y)) {
            ++skipped;
            continue;
        }
        for (; skipped > 0; skipped -= skipped < kMostSkippedLines ? skipped : kMostSkippedLines)
            putLe16(out, static_cast<uint16_t>(65536 - (skipped < kMostSkippedLines ? skipped : kMostSkippedLines)));
        if (!wordDeltaLine(before.row(y), now.row(y), now.width, out)) return false;
        ++lines;
    }
    storeLe16(out, 0, lines);
    return out.size() <= limit;
}

}  // namespace pwcore::flic
