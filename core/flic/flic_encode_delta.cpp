// SPDX-License-Identifier: MIT
// The two delta chunks: only the lines that changed, and in them only the spans that did.
#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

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

// The first column from x on where the two rows are equal, width when none is; eight
// pixels a step, where a zero byte of their difference marks an equal pixel.
int32_t firstSame(const uint8_t* before, const uint8_t* now, int32_t x, int32_t width) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
        for (; x + 8 <= width; x += 8) {
            uint64_t a, b;
            std::memcpy(&a, before + x, 8);
            std::memcpy(&b, now + x, 8);
            const uint64_t d = a ^ b;
            // The lowest byte marked is the first zero byte: marks above it may be false.
            const uint64_t zero = (d - kOnes) & ~d & kHighs;
            if (zero) return x + (std::countr_zero(zero) >> 3);
        }
    }
    while (x < width && before[x] != now[x]) ++x;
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
        e = firstSame(before, now, e, width);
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

// One line of a line delta (type 12), span by span after its packet count.
class ByteDeltaLine {
public:
    ByteDeltaLine(const uint8_t* now, Bytes& out) : now_(now), out_(out), countAt_(out.size()) { out.push_back(0); }
    void span(int32_t c, int32_t e) {
        crossLongGaps(c, x_, packets_, out_);
        packets_ += putPackets(now_ + c, e - c, kByteDeltaPackets, static_cast<uint8_t>(c - x_), out_);
        x_ = e;
    }
    bool finish() {
        out_[countAt_] = static_cast<uint8_t>(packets_);
        return packets_ <= kMostLinePackets[0];
    }

private:
    const uint8_t* now_;
    Bytes& out_;
    size_t countAt_;
    uint32_t packets_ = 0;
    int32_t x_ = 0;
};

// One line of a word delta (type 7), span by span, without the line skips before it.
// Spans are pixel pairs: one of odd length takes in the pixel after it (the next change
// is further), or at the line's end the one before it.
class WordDeltaLine {
public:
    WordDeltaLine(const uint8_t* now, int32_t width, Bytes& out)
        : now_(now), width_(width), out_(out), countAt_(out.size()) {
        putLe16(out, 0);
    }
    void span(int32_t c, int32_t e) {
        if ((e - c) & 1) (e < width_ ? ++e : --c);
        crossLongGaps(c, x_, packets_, out_);
        packets_ += putPackets(now_ + c, (e - c) / 2, kWordDeltaPackets, static_cast<uint8_t>(c - x_), out_);
        x_ = e;
    }
    bool finish() {
        storeLe16(out_, countAt_, static_cast<uint16_t>(packets_));
        return packets_ <= kMostLinePackets[1];
    }

private:
    const uint8_t* now_;
    int32_t width_;
    Bytes& out_;
    size_t countAt_;
    uint32_t packets_ = 0;
    int32_t x_ = 0;
};

// Line skips of the word delta: words of at most 16384 lines each.
void putLineSkips(uint32_t skipped, Bytes& out) {
    for (; skipped > 0; skipped -= skipped < kMostSkippedLines ? skipped : kMostSkippedLines)
        putLe16(out, static_cast<uint16_t>(65536 - (skipped < kMostSkippedLines ? skipped : kMostSkippedLines)));
}

// A changed row into both deltas from one pass over its spans; word null: the line delta
// alone. A whole odd line changed would need the word delta's word that sets its last
// pixel, which some readers put at the end of their padded row: that delta is dropped.
void deltaRow(const uint8_t* before, const uint8_t* now, int32_t width, Bytes& line, Bytes* word, Deltas& ok) {
    int32_t c = firstChange(before, now, 0, width);
    int32_t e = spanEnd(before, now, c, width);
    if (c == 0 && e == width && (width & 1)) ok.word = false;
    ByteDeltaLine toLine(now, line);
    std::optional<WordDeltaLine> toWord;
    if (ok.word && word) toWord.emplace(now, width, *word);
    while (c < width) {
        if (ok.line) toLine.span(c, e);
        if (toWord) toWord->span(c, e);
        c = firstChange(before, now, e, width);
        e = spanEnd(before, now, c, width);
    }
    ok.line = ok.line && toLine.finish();
    ok.word = toWord && toWord->finish();
}

}  // namespace

ChangedRows findChangedRows(const Picture& before, const Picture& now, Bytes& flags) {
    flags.resize(now.height);
    ChangedRows rows{flags.data(), now.height, 0};
    for (int32_t y = 0; y < now.height; ++y) {
        flags[y] = std::memcmp(before.row(y), now.row(y), now.width) != 0;
        if (flags[y]) {
            rows.top = std::min(rows.top, y);
            rows.bottom = y + 1;
        }
    }
    if (rows.bottom == 0) rows.top = 0;
    return rows;
}

Deltas encodeDeltas(const Picture& before, const Picture& now, const ChangedRows& rows, Bytes& line, Bytes* word) {
    Deltas ok{true, word != nullptr};
    line.clear();
    putLe16(line, static_cast<uint16_t>(rows.top));
    putLe16(line, static_cast<uint16_t>(rows.bottom - rows.top));
    if (word) {
        word->clear();
        putLe16(*word, 0);
    }
    uint32_t skipped = rows.top;
    uint16_t lines = 0;
    for (int32_t y = rows.top; y < rows.bottom && (ok.line || ok.word); ++y) {
        if (!rows.changed[y]) {
            if (ok.line) line.push_back(0);
            ++skipped;
            continue;
        }
        if (ok.word) putLineSkips(skipped, *word);
        skipped = 0;
        deltaRow(before.row(y), now.row(y), now.width, line, word, ok);
        ++lines;
    }
    if (ok.word) storeLe16(*word, 0, lines);
    return ok;
}

}  // namespace pwcore::flic
