// SPDX-License-Identifier: MIT
#include "gif/gif_indexed_screen.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace pwcore {
namespace {

bool inside(uint32_t x, uint32_t y, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

}  // namespace

bool GifIndexedScreen::make(uint32_t width, uint32_t height, uint32_t background) {
    try {
        screen_.assign(size_t{width} * height, 0);
        row_.assign(width, 0);
        rowLeft_.assign(height, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width_ = width;
    height_ = height;
    background_ = background;
    // The whole screen starts as the background, which the first frame counts as met
    // first where it still shows: the same entries as a screen looked at whole.
    std::memset(shown_, 0, sizeof shown_);
    shown_[0] = uint64_t{width} * height;  // the bytes' entry until the first frame
    assigned_ = 0;
    index();
    under_ = Under{};
    under_.cleared = Rect{0, 0, width, height};
    restoreColors_.clear();
    keptColors_.clear();
    return true;
}

void GifIndexedScreen::index() {
    std::memset(known_, 0xFF, sizeof known_);
    for (uint32_t e = 0; e < assigned_; ++e) {
        uint32_t s = slotOf(colorOf_[e]);
        while (known_[s] >= 0) s = (s + 1) & (kSlots - 1);
        known_[s] = static_cast<int16_t>(e);
    }
}

int GifIndexedScreen::entryOf(uint32_t color) const {
    for (uint32_t s = slotOf(color);; s = (s + 1) & (kSlots - 1)) {
        const int e = known_[s];
        if (e < 0 || colorOf_[e] == color) return e;
    }
}

uint32_t GifIndexedScreen::colorUnder(uint32_t x, uint32_t y) const {
    const Rect& c = under_.cleared;
    if (inside(x, y, c.left, c.top, c.right, c.bottom)) return background_;
    const Rect& r = under_.restored;
    if (inside(x, y, r.left, r.top, r.right, r.bottom))
        return restoreColors_[size_t{y - r.top} * (r.right - r.left) + (x - r.left)];
    return colorOf_[screen_[size_t{y} * width_ + x]];
}

// The colours of row y from left to right (past the last) as the frame shows them.
void GifIndexedScreen::composeRow(const Drawn& d, uint32_t y, uint32_t left, uint32_t right, uint32_t* out) const {
    const GifPlacement& f = d.f;
    const bool drawn = y >= f.top && y < f.top + f.height && (!d.rowDone || d.rowDone[y - f.top]);
    const uint32_t from = drawn ? std::max(left, f.left) : right, to = drawn ? std::min(right, f.left + f.width) : right;
    // An opaque frame hides what is under it: only the rest is looked up.
    if (drawn && f.transparent < 0) {
        underRow(y, left, from, out);
        underRow(y, to, right, out + (to - left));
    } else {
        underRow(y, left, right, out);
    }
    if (!drawn) return;
    const uint8_t* in = d.pixels + size_t{y - f.top} * f.width + (from - f.left);
    uint32_t* at = out + (from - left);
    for (uint32_t x = 0; x < to - from; ++x) {
        const uint8_t index = in[x];
        if (index != f.transparent) at[x] = index < d.count ? d.colors[index] : 0;
    }
}

// The colours of row y from left to right under the frame about to be drawn.
void GifIndexedScreen::underRow(uint32_t y, uint32_t left, uint32_t right, uint32_t* out) const {
    if (left >= right) return;
    const uint8_t* entries = screen_.data() + size_t{y} * width_;
    for (uint32_t x = left; x < right; ++x) out[x - left] = colorOf_[entries[x]];
    const Rect& c = under_.cleared;
    if (y >= c.top && y < c.bottom)
        for (uint32_t x = std::max(left, c.left); x < std::min(right, c.right); ++x) out[x - left] = background_;
    const Rect& r = under_.restored;
    if (y >= r.top && y < r.bottom) {
        const uint32_t* kept = restoreColors_.data() + size_t{y - r.top} * (r.right - r.left);
        for (uint32_t x = std::max(left, r.left); x < std::min(right, r.right); ++x) out[x - left] = kept[x - r.left];
    }
}

// Where the frame and what the frame before gave back lie: the only pixels that change.
GifIndexedScreen::Rect GifIndexedScreen::touched(const GifPlacement& f) const {
    Rect r{f.left, f.top, f.left + f.width, f.top + f.height};
    for (const Rect& u : {under_.cleared, under_.restored}) {
        if (u.empty()) continue;
        r = Rect{std::min(r.left, u.left), std::min(r.top, u.top), std::max(r.right, u.right),
                 std::max(r.bottom, u.bottom)};
    }
    return r;
}

// The pixels of each entry once r is drawn, in counts; the colours with no entry in
// fresh_, in the order met, and their pixels after the entries' (counts[256 + k]).
// False when more than 256 colours would show.
bool GifIndexedScreen::countColors(const Drawn& d, const Rect& r, uint64_t* counts, uint32_t& fresh, bool write) {
    std::memset(freshSlots_, 0xFF, sizeof freshSlots_);
    std::memset(counts + 256, 0, 256 * sizeof *counts);
    fresh = 0;
    uint32_t* colors = row_.data();
    for (uint32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* entries = screen_.data() + size_t{y} * width_;
        for (uint32_t x = r.left; x < r.right; ++x) --counts[entries[x]];
        composeRow(d, y, r.left, r.right, colors);
        bool rowHasFresh = false;
        // Most of a frame is runs of one colour: each run is looked up once.
        for (uint32_t x = 0, n = r.right - r.left; x < n;) {
            const uint32_t c = colors[x];
            uint32_t end = x + 1;
            while (end < n && colors[end] == c) ++end;
            const int e = entryOf(c);
            if (e >= 0) {
                counts[e] += end - x;
            } else {
                const int k = freshIndex(c, fresh);
                if (k < 0) return false;
                rowHasFresh = true;
                counts[256 + k] += end - x;
            }
            x = end;
        }
        rowLeft_[y] = !write || rowHasFresh;
        if (!rowLeft_[y]) writeRow(entries + r.left, colors, r.right - r.left);
    }
    const auto used = static_cast<uint32_t>(std::count_if(counts, counts + 256, [](uint64_t n) { return n > 0; }));
    return fresh <= 256 - used;
}

// The place of a colour with no entry among those met, added when new; -1 past 256.
int GifIndexedScreen::freshIndex(uint32_t color, uint32_t& fresh) {
    uint32_t s = slotOf(color);
    while (freshSlots_[s] >= 0 && fresh_[freshSlots_[s]] != color) s = (s + 1) & (kSlots - 1);
    if (freshSlots_[s] < 0) {
        if (fresh == 256) return -1;
        freshSlots_[s] = static_cast<int16_t>(fresh);
        fresh_[fresh++] = color;
    }
    return freshSlots_[s];
}

// Each fresh colour the lowest entry no pixel shows, in the order met.
void GifIndexedScreen::giveEntries(uint32_t fresh, const uint64_t* counts) {
    std::memcpy(shown_, counts, sizeof shown_);
    uint32_t entry = 0;
    for (uint32_t k = 0; k < fresh; ++k) {
        while (shown_[entry] > 0) ++entry;
        colorOf_[entry] = fresh_[k];
        shown_[entry] = counts[256 + k];
        assigned_ = std::max(assigned_, entry + 1);
    }
    index();
}

// A row's colours as their entries, each run looked up once.
void GifIndexedScreen::writeRow(uint8_t* out, const uint32_t* colors, uint32_t count) const {
    uint32_t last = colors[0];
    auto entry = static_cast<uint8_t>(entryOf(last));
    for (uint32_t x = 0; x < count; ++x) {
        if (colors[x] != last) entry = static_cast<uint8_t>(entryOf(last = colors[x]));
        out[x] = entry;
    }
}

// The rows that countColors left as they were, once every colour has its entry.
void GifIndexedScreen::writeEntries(const Drawn& d, const Rect& r) {
    uint32_t* colors = row_.data();
    for (uint32_t y = r.top; y < r.bottom; ++y) {
        if (!rowLeft_[y]) continue;
        composeRow(d, y, r.left, r.right, colors);
        writeRow(screen_.data() + size_t{y} * width_ + r.left, colors, r.right - r.left);
    }
}

// The colours under a frame that is to be disposed of by putting them back.
bool GifIndexedScreen::keepUnder(const GifPlacement& f) {
    try {
        keptColors_.resize(size_t{f.width} * f.height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint32_t* out = keptColors_.data();
    for (uint32_t y = f.top; y < f.top + f.height; ++y)
        for (uint32_t x = f.left; x < f.left + f.width; ++x) *out++ = colorUnder(x, y);
    return true;
}

bool GifIndexedScreen::show(const GifPlacement& f, const uint8_t* pixels, const uint32_t* colors, size_t count,
                            const uint8_t* rowDone, bool& tooManyColors) {
    tooManyColors = false;
    const Drawn d{f, pixels, colors, count, rowDone};
    const Rect r = touched(f);
    if (f.disposal == DISPOSE_PREVIOUS && !keepUnder(f)) return false;
    uint64_t counts[512];
    std::memcpy(counts, shown_, sizeof shown_);  // then the fresh colours' pixels
    uint32_t fresh = 0;
    // Where the screen cannot come to show more than 256 colours, the rows of colours
    // that all have entries are written as they are counted; else the screen stays as it
    // was until the count says it fits.
    const bool fits = mayWriteAsCounted(d);
    if (!countColors(d, r, counts, fresh, fits)) {
        tooManyColors = true;
        return false;
    }
    giveEntries(fresh, counts);
    writeEntries(d, r);
    under_ = Under{};
    return true;
}

// True when the entries shown now and every colour the frame can bring fit in 256.
bool GifIndexedScreen::mayWriteAsCounted(const Drawn& d) const {
    if (!under_.restored.empty()) return false;
    const auto used = static_cast<uint32_t>(std::count_if(shown_, shown_ + 256, [](uint64_t n) { return n > 0; }));
    uint32_t distinct[256];
    uint32_t brought = 0;
    for (size_t i = 0; i < d.count && i < 256; ++i)
        if (std::find(distinct, distinct + brought, d.colors[i]) == distinct + brought) distinct[brought++] = d.colors[i];
    // and the background a disposal gives back, and the black of an index past the table
    return used + brought + 2 <= 256;
}

void GifIndexedScreen::dispose(const GifPlacement& f) {
    const Rect r{f.left, f.top, f.left + f.width, f.top + f.height};
    if (f.disposal == DISPOSE_PREVIOUS && keptColors_.size() == size_t{f.width} * f.height) {
        under_.restored = r;
        restoreColors_.swap(keptColors_);
        keptColors_.clear();
    } else if (f.disposal == DISPOSE_BACKGROUND) {
        under_.cleared = r;
    }
}

void GifIndexedScreen::colorsUnder(uint32_t* out) const {
    for (uint32_t y = 0; y < height_; ++y)
        for (uint32_t x = 0; x < width_; ++x) *out++ = colorUnder(x, y);
}

}  // namespace pwcore
