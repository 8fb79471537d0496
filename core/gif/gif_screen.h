// SPDX-License-Identifier: MIT
// The screen that a GIF's frames are composed on, as a viewer shows them: each frame
// drawn over what the ones before left, its transparent pixels showing what lies under
// them, then disposed of (left, cleared to the background colour, or put back as it was
// before the frame). And the entries a screen's colours take when it is given as indices:
// a colour keeps its entry while frames show it, so that frame after frame the unchanged
// pixels keep their values. Internal to the core (the kit's GIF reader shares it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pwcore {

// How a frame lies on the screen, from its descriptor and its graphics control extension.
struct GifPlacement {
    uint32_t left, top, width, height;  // inside the screen (the reader checks)
    int disposal;                       // DISPOSE_ of gif_lib.h
    int transparent;                    // the index not drawn, or -1
};

class GifScreen {
public:
    // A screen of width x height pixels of background (0xRRGGBB); false without memory.
    bool make(uint32_t width, uint32_t height, uint32_t background);
    // Draws the frame's pixels (placement.width a row) in colors (an index past count shows
    // black); of its rows, those whose rowDone is 0 are left out (rowDone null: every row).
    // A frame to be disposed of by putting the screen back keeps a copy of it first.
    bool draw(const GifPlacement& f, const uint8_t* pixels, const uint32_t* colors, size_t count,
              const uint8_t* rowDone);
    void dispose(const GifPlacement& f);
    // Takes pixels (width x height, 0xRRGGBB) as the screen, nothing kept to put back.
    void adopt(std::vector<uint32_t>&& pixels, uint32_t width, uint32_t height, uint32_t background);
    const uint32_t* pixels() const { return screen_.data(); }
    size_t size() const { return screen_.size(); }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

private:
    uint32_t* row(uint32_t y) { return screen_.data() + size_t{y} * width_; }

    uint32_t width_ = 0, height_ = 0, background_ = 0;
    std::vector<uint32_t> screen_, saved_;
    bool hasSaved_ = false;
};

// The entries of the screen's colours, up to 256.
class GifScreenEntries {
public:
    // Gives each colour the screen shows first an entry that no pixel of it shows; false
    // (nothing changed) when more than 256 colours show.
    bool assign(const uint32_t* screen, size_t count);
    // Starts from entries 0 to count - 1 holding colors, as an assign() left them.
    void seed(const uint32_t* colors, uint32_t count);
    // The entry of a colour that the last assign() saw.
    uint8_t entryOf(uint32_t color) const;
    // The colour of each entry; entries past count() were never given one.
    const uint32_t* colors() const { return colorOf_; }
    uint32_t count() const { return assigned_; }

private:
    static constexpr uint32_t kSlots = 1024;
    static uint32_t slotOf(uint32_t color) { return (color * 2654435761u) >> 22; }
    void index();
    int findFresh(uint32_t color) const;

    uint32_t colorOf_[256] = {};
    uint32_t assigned_ = 0;       // entries 0 to assigned_ - 1 have a colour
    int16_t known_[kSlots];       // entry of a colour, or -1
    uint32_t fresh_[256];         // colours first shown, in the order met
    int16_t freshSlots_[kSlots];  // index into fresh_, or -1
    bool indexed_ = false;
};

}  // namespace pwcore
