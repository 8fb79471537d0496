// SPDX-License-Identifier: MIT
// Where the flic's own values may differ from 0 since the last black chunk of this call,
// one span of columns per row, so that the next black clears only that: a frame of many
// blacks among small deltas then costs what its bytes draw, not a clear of the whole
// rectangle per black. Every line of a delta starts at the flic's first column and reaches
// a column only by the bytes of its skips and runs, so a span is no wider than its bytes
// carried it; the one pixel a line reaches for free, the last column of a type 7 delta,
// is kept apart from the span. Before the first black of a call nothing is known (another drawer
// may have drawn into the buffer since the last call), and that black clears everything.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

class FlicDrawn {
public:
    struct Span {
        int32_t first, end;  // own columns; none when first >= end
        int32_t last;        // the last-column pixel's own column, or -1
        bool empty() const { return first >= end && last < 0; }
    };

    // Room for `rows` rows, none drawn; false when it cannot be had.
    bool reserve(int32_t rows) {
        spans_.reset(new (std::nothrow) Span[static_cast<size_t>(rows)]);
        listed_.reset(new (std::nothrow) int32_t[static_cast<size_t>(rows)]);
        if (!spans_ || !listed_) return false;
        std::fill_n(spans_.get(), rows, Span{0, 0, -1});
        count_ = 0;
        known_ = false;
        return true;
    }
    // From now on anything may be anywhere, until clearedAll().
    void forget() {
        takeListed([](int32_t, Span) {});
        known_ = false;
    }
    bool known() const { return known_; }
    // The whole rectangle has just been cleared.
    void clearedAll() {
        takeListed([](int32_t, Span) {});
        known_ = true;
    }
    // n own values from own column c of own row r were written.
    void note(int32_t r, int32_t c, int32_t n) {
        if (!known_) return;
        Span& s = spans_[r];
        if (s.empty()) listed_[count_++] = r;
        if (s.first >= s.end) {
            s.first = c;
            s.end = c + n;
            return;
        }
        s.first = std::min(s.first, c);
        s.end = std::max(s.end, c + n);
    }
    // The last-column pixel, at own column c, of own row r was written.
    void noteLast(int32_t r, int32_t c) {
        if (!known_) return;
        Span& s = spans_[r];
        if (s.empty()) listed_[count_++] = r;
        s.last = c;
    }
    // Hands each drawn row and its span to clear(row, span), and forgets them.
    template <typename Clear>
    void takeListed(Clear clear) {
        for (int32_t k = 0; k < count_; ++k) {
            const int32_t r = listed_[k];
            clear(r, spans_[r]);
            spans_[r] = {0, 0, -1};
        }
        count_ = 0;
    }

private:
    std::unique_ptr<Span[]> spans_;
    std::unique_ptr<int32_t[]> listed_;  // the rows whose span is not empty, each once
    int32_t count_ = 0;
    bool known_ = false;
};
