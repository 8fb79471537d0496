// SPDX-License-Identifier: MIT
// A GIF's screen held as one byte a pixel: the entry of each pixel's colour, the colour
// of each entry, and how many pixels show each entry. A frame touches only its own
// rectangle and the one the frame before gave back (disposed of), so that the work of a
// frame is the size of those, not of the screen, and the memory one byte a pixel where
// the colours fit in 256 entries. It gives the same entries as GifScreen followed by
// GifScreenEntries::assign over the whole screen: a colour keeps its entry while frames
// show it, and colours first shown take the lowest free entries in the order the screen
// meets them. Internal to the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gif/gif_screen.h"

namespace pwcore {

class GifIndexedScreen {
public:
    // A screen of width x height pixels of background (0xRRGGBB); false without memory.
    bool make(uint32_t width, uint32_t height, uint32_t background);
    // The frame's pixels (placement.width a row, rows whose rowDone is 0 left out) shown
    // over the screen, and every colour of the screen given its entry; false, with the
    // screen as it was, when the screen then shows more than 256 colours (tooManyColors)
    // or there is no memory for what a disposal must put back.
    bool show(const GifPlacement& f, const uint8_t* pixels, const uint32_t* colors, size_t count,
              const uint8_t* rowDone, bool& tooManyColors);
    // The frame shown last disposed of: the next show() draws over what it leaves.
    void dispose(const GifPlacement& f);
    // The screen as colours, as the next frame is drawn over it (width x height into
    // out): for a screen of more than 256 colours, kept four bytes a pixel from then on.
    void colorsUnder(uint32_t* out) const;

    const uint8_t* entries() const { return screen_.data(); }
    const uint32_t* colorOfEntry() const { return colorOf_; }
    uint32_t entryCount() const { return assigned_; }  // entries 0 to count - 1 have a colour
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

private:
    struct Rect {
        uint32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom past the last
        bool empty() const { return left >= right || top >= bottom; }
    };
    // What lies under a frame before it is drawn: the screen, or what the disposal of the
    // frame before put there (the background, or the screen before that frame).
    struct Under {
        Rect cleared, restored;
    };
    struct Drawn {
        const GifPlacement& f;
        const uint8_t* pixels;
        const uint32_t* colors;
        size_t count;
        const uint8_t* rowDone;
    };
    uint32_t colorUnder(uint32_t x, uint32_t y) const;
    void composeRow(const Drawn& d, uint32_t y, uint32_t left, uint32_t right, uint32_t* out) const;
    void underRow(uint32_t y, uint32_t left, uint32_t right, uint32_t* out) const;
    int freshIndex(uint32_t color, uint32_t& fresh);
    Rect touched(const GifPlacement& f) const;
    bool countColors(const Drawn& d, const Rect& r, uint64_t* counts, uint32_t& fresh, bool write);
    bool mayWriteAsCounted(const Drawn& d) const;
    void writeRow(uint8_t* out, const uint32_t* colors, uint32_t count) const;
    void giveEntries(uint32_t fresh, const uint64_t* counts);
    void writeEntries(const Drawn& d, const Rect& r);
    bool keepUnder(const GifPlacement& f);
    int entryOf(uint32_t color) const;
    void index();

    static constexpr uint32_t kSlots = 1024;
    static uint32_t slotOf(uint32_t color) { return (color * 2654435761u) >> 22; }

    uint32_t width_ = 0, height_ = 0, background_ = 0;
    std::vector<uint8_t> screen_;
    std::vector<uint32_t> row_;     // one row's colours as a frame is shown
    std::vector<uint8_t> rowLeft_;  // rows of the frame not yet written as entries
    uint64_t shown_[256] = {};  // pixels of each entry
    uint32_t colorOf_[256] = {};
    uint32_t assigned_ = 0;
    int16_t known_[kSlots];  // the entry of a colour, or -1
    uint32_t fresh_[256];    // colours with no entry, in the order met
    int16_t freshSlots_[kSlots];
    Under under_;
    std::vector<uint32_t> restoreColors_;  // under_.restored's colours, a row after another
    std::vector<uint32_t> keptColors_;     // those of the frame being shown, for its disposal
};

}  // namespace pwcore
