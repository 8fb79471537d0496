// SPDX-License-Identifier: MIT
// Fitting a decoded true-colour picture into the palette, as an 8-bit picture of 256
// colours is fitted: its own colours live in the entries beside the system's.
#include "full_color.h"

#include <new>

#include "shown_colors.h"

bool FullColorPicture::allocate(uint32_t width, uint32_t height) {
    // Three bytes a pixel, held to the limit of a buffer's pixels.
    if (uint64_t{width} * height * 3 > kPwMaxBufferBytes) return false;
    pixels_.reset(new (std::nothrow) uint8_t[size_t{width} * height * 3]);
    width_ = pixels_ ? width : 0;
    height_ = pixels_ ? height : 0;
    return pixels_ != nullptr;
}

namespace {

uint32_t squaredDistance(const ColorTriple& a, const PALETTEENTRY& b) {
    const int dr = a.red - b.peRed, dg = a.green - b.peGreen, db = a.blue - b.peBlue;
    return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

// For each fitted colour, the value of the nearest palette entry among 10 to 245.
void nearestEntries(const ColorTriple* colors, uint16_t count, uint8_t* values) {
    const PALETTEENTRY* entries = pwState.logPalette.palPalEntry;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t best = 10;
        for (uint16_t e = 11; e < 246; ++e)
            if (squaredDistance(colors[i], entries[e]) < squaredDistance(colors[i], entries[best]))
                best = static_cast<uint8_t>(e);
        values[i] = best;
    }
}

// The first visible pixel of the bottom visible row: the lowest in memory, as the
// picture's first row is.
uint8_t* bottomVisibleRow(const Placement& v) {
    return pwBufferRow(v.top() + v.rows() - 1) + v.left();
}

// Every visible pixel's fitted index becomes the palette value it shows.
void translateVisible(const Placement& v, const uint8_t* values) {
    uint8_t* row = bottomVisibleRow(v);
    for (int32_t r = 0; r < v.rows(); ++r, row += pwState.stride)
        for (int32_t c = 0; c < v.columns(); ++c) row[c] = values[row[c]];
}

}  // namespace

void fitFullColor(const FullColorPicture& full, const Placement& v, uint16_t flags) {
    const bool own = (flags & PW_NO_REDUCTION) && !(flags & PW_KEEP_PALETTE);
    pwcore::Color fitted[256]{};
    const uint16_t count = pwcore::quantizePicture(full.picture(), own ? 256 : 236, (flags & PW_DITHER) != 0,
                                                   fitted, bottomVisibleRow(v), pwState.stride);
    if (count == 0) return;
    ColorTriple colors[256]{};
    for (uint16_t i = 0; i < count; ++i) colors[i] = {fitted[i].red, fitted[i].green, fitted[i].blue};
    uint8_t values[256];
    if (own) {
        recordShownColors(0, count, colors);
        pwSetColors(10, 236, colors + 10);
        return;
    }
    if (flags & PW_KEEP_PALETTE) {
        nearestEntries(colors, count, values);
    } else {
        for (uint16_t i = 0; i < count; ++i) values[i] = static_cast<uint8_t>(i + 10);
        pwSetColors(10, count, colors);
    }
    translateVisible(v, values);
}
