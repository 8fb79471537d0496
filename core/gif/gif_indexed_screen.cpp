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

uint32_t GifIndexedScreen::colorAt(const Drawn& d, uint32_t x, uint32_t y) const {
    const GifPlacement& f = d.f;
    if (inside(x, y, f.left, f.top, f.left + f.width, f.top + f.height) && (!d.rowDone || d.rowDone[y - f.top])) {
        const uint8_t index = d.pixels[size_t{y - f.top} * f.width + (x - f.left)];
        if (index != f.transparent) return index < d.count ? d.colors[index] : 0;
    }
    return colorUnder(x, y);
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
// fresh_, in the order met. False when more than 256 colours would show.
bool GifIndexedScreen::countColors(const Drawn& d, const Rect& r, uint64_t* counts, uint32_t& fresh) {
    std::memset(freshSlots_, 0xFF, sizeof freshSlots_);
    uint64_t freshCounts[256] = {};
    fresh = 0;
    for (uint32_t y = r.top; y < r.bottom; ++y) {
        const uint8_t* row = screen_.data() + size_t{y} * width_;
        uint32_t last = 0;
        int lastEntry = -2;  // none yet
        for (uint32_t x = r.left; x < r.right; ++x) {
            --counts[row[x]];
            const uint32_t c = colorAt(d, x, y);
            if (lastEntry == -2 || c != last) lastEntry = entryOf(last = c);
            if (lastEntry >= 0) {
                ++counts[lastEntry];
                continue;
            }
            uint32_t s = slotOf(c);
            while (freshSlots_[s] >= 0 && fresh_[freshSlots_[s]] != c) s = (s + 1) & (kSlots - 1);
            if (freshSlots_[s] < 0) {
                if (fresh == 256) return false;
                freshSlots_[s] = static_cast<int16_t>(fresh);
                fresh_[fresh++] = c;
            }
            ++freshCounts[freshSlots_[s]];
        }
    }
    const auto used = static_cast<uint32_t>(std::count_if(counts, counts + 256, [](uint64_t n) { return n > 0; }));
    if (fresh > 256 - used) return false;
    // The fresh colours' counts ride in fresh_'s order until giveEntries places them.
    std::memcpy(counts + 256, freshCounts, sizeof freshCounts);
    return true;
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

void GifIndexedScreen::writeEntries(const Drawn& d, const Rect& r) {
    for (uint32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* row = screen_.data() + size_t{y} * width_;
        uint32_t last = 0;
        int entry = -1;
        for (uint32_t x = r.left; x < r.right; ++x) {
            const uint32_t c = colorAt(d, x, y);
            if (entry < 0 || c != last) entry = entryOf(last = c);
            row[x] = static_cast<uint8_t>(entry);
        }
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
    uint64_t counts[512];
    std::memcpy(counts, shown_, sizeof shown_);
    uint32_t fresh = 0;
    if (!countColors(d, r, counts, fresh)) {
        tooManyColors = true;
        return false;
    }
    if (f.disposal == DISPOSE_PREVIOUS && !keepUnder(f)) return false;
    giveEntries(fresh, counts);
    writeEntries(d, r);
    under_ = Under{};
    return true;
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
