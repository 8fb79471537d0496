// SPDX-License-Identifier: MIT
#include "gif/gif_screen.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace pwcore {

// Composes frames onto one screen of packed colours, and gives the colours of a screen entries
// that stay put from one screen to the next. Each draw() is paired with a dispose() of the same
// placement once the screen has been read, because dispose() puts back the copy that draw() saved.
// GifScreenEntries finds entries through a hash table probed slot by slot; assign() must see a
// screen before entryOf() is asked for its colours.
bool GifScreen::make(uint32_t width, uint32_t height, uint32_t background) {
    try {
        screen_.assign(size_t{width} * height, background);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width_ = width;
    height_ = height;
    background_ = background;
    hasSaved_ = false;
    return true;
}

bool GifScreen::draw(const GifPlacement& f, const uint8_t* pixels, const uint32_t* colors, size_t count,
                     const uint8_t* rowDone) {
    if (f.disposal == DISPOSE_PREVIOUS) {
        if (saved_.size() != screen_.size()) {
            try {
                saved_.resize(screen_.size());
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        // The copy has to be taken before the first pixel is drawn. saved_ keeps its size between
        // frames, so memory is asked for only when the sizes differ.
        std::copy(screen_.begin(), screen_.end(), saved_.begin());
        hasSaved_ = true;
    }
    for (uint32_t y = 0; y < f.height; ++y) {
        if (rowDone && !rowDone[y]) continue;
        const uint8_t* in = pixels + size_t{y} * f.width;
        uint32_t* out = row(f.top + y) + f.left;
        for (uint32_t x = 0; x < f.width; ++x) {
            if (in[x] == f.transparent) continue;
            out[x] = in[x] < count ? colors[in[x]] : 0;
        }
    }
    return true;
}

void GifScreen::dispose(const GifPlacement& f) {
    if (f.disposal == DISPOSE_PREVIOUS && hasSaved_) {
        // The swap restores the screen without copying; saved_ then holds the drawn frame, so
        // clearing hasSaved_ stops a second dispose() from bringing it back.
        screen_.swap(saved_);
        hasSaved_ = false;
        return;
    }
    if (f.disposal != DISPOSE_BACKGROUND) return;
    for (uint32_t y = 0; y < f.height; ++y) std::fill_n(row(f.top + y) + f.left, f.width, background_);
}

void GifScreen::adopt(std::vector<uint32_t>&& pixels, uint32_t width, uint32_t height, uint32_t background) {
    screen_ = std::move(pixels);
    width_ = width;
    height_ = height;
    background_ = background;
    hasSaved_ = false;
}

void GifScreenEntries::seed(const uint32_t* colors, uint32_t count) {
    std::copy(colors, colors + count, colorOf_);
    assigned_ = count;
    indexed_ = false;
}

// At most 256 of the 1024 slots fill, so every probe reaches a -1 and ends.
void GifScreenEntries::index() {
    std::memset(known_, 0xFF, sizeof known_);
    for (uint32_t e = 0; e < assigned_; ++e) {
        uint32_t s = slotOf(colorOf_[e]);
        while (known_[s] >= 0) s = (s + 1) & (kSlots - 1);
        known_[s] = static_cast<int16_t>(e);
    }
    indexed_ = true;
}

uint8_t GifScreenEntries::entryOf(uint32_t color) const {
    for (uint32_t s = slotOf(color);; s = (s + 1) & (kSlots - 1)) {
        const int e = known_[s];
        if (e < 0) return 0;  // not met: assign() saw every colour of the screen
        if (colorOf_[e] == color) return static_cast<uint8_t>(e);
    }
}

int GifScreenEntries::findFresh(uint32_t color) const {
    for (uint32_t s = slotOf(color);; s = (s + 1) & (kSlots - 1)) {
        const int i = freshSlots_[s];
        if (i < 0 || fresh_[i] == color) return static_cast<int>(s);
    }
}

// Each colour is looked up where a run of it begins: most of a screen is runs of one
// colour, and a screen is looked at whole for every frame.
bool GifScreenEntries::assign(const uint32_t* screen, size_t count) {
    if (!indexed_) index();
    bool inUse[256] = {};
    std::memset(freshSlots_, 0xFF, sizeof freshSlots_);
    uint32_t fresh = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = screen[i];
        if (i > 0 && c == screen[i - 1]) continue;
        uint32_t s = slotOf(c);
        while (known_[s] >= 0 && colorOf_[known_[s]] != c) s = (s + 1) & (kSlots - 1);
        if (known_[s] >= 0) {
            inUse[known_[s]] = true;
            continue;
        }
        const int slot = findFresh(c);
        if (freshSlots_[slot] >= 0) continue;
        if (fresh == 256) return false;
        freshSlots_[slot] = static_cast<int16_t>(fresh);
        fresh_[fresh++] = c;
    }
    const auto used = static_cast<uint32_t>(std::count(inUse, inUse + 256, true));
    // No entry has changed yet, so a refusal leaves them as they were. With 250 entries still
    // shown, 6 fresh colours fit and 7 do not.
    if (fresh > 256 - used) return false;
    uint32_t entry = 0;
    // Fresh colours take the lowest entries not shown, overwriting colours that left the screen:
    // with 0 and 2 in use, two fresh ones go to 1 and 3.
    for (uint32_t k = 0; k < fresh; ++k) {
        while (inUse[entry]) ++entry;
        colorOf_[entry] = fresh_[k];
        inUse[entry] = true;
        assigned_ = std::max(assigned_, entry + 1);
    }
    // Overwritten colours must leave the lookup, and emptying single slots would break probe
    // chains, so it is built anew.
    index();
    return true;
}

}  // namespace pwcore
