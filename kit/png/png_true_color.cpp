// SPDX-License-Identifier: MIT
#include "png_true_color.h"

#include <cstring>

namespace {

// Every form becomes three bytes a pixel: palette-less low depths and tRNS expanded,
// 16 bits cut to their top 8, grey spread to red, green and blue, and alpha dropped
// unblended, as the BMP reader drops it.
void askForRgb(png_structp png) {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
}

}  // namespace

void readPngFullColor(const PngReading& reading, const PngFacts& facts, const Placement& p, FullColorPicture& full) {
    askForRgb(reading.png());
    // The whole row comes through the line buffer (65535 pixels of 3 bytes fit there); an
    // interlaced pass fills only some of its pixels, so the line is first given the row as
    // decoded so far.
    uint8_t* line = pwState.lineBuffer;
    uint8_t* visible = line + size_t{3} * static_cast<uint32_t>(p.firstColumn);
    const size_t bytes = size_t{3} * static_cast<uint32_t>(p.columns());
    auto kept = [&](int32_t y) { return full.rowFromTop(static_cast<uint32_t>(y - p.firstRow)); };
    readPngRows(
        reading, facts, p, line, [&](int32_t y) { std::memcpy(visible, kept(y), bytes); },
        [&](int32_t y) { std::memcpy(kept(y), visible, bytes); });
}

int32_t pngTrueColors(const PngFacts& facts) {
    if (facts.indexed()) return 0;
    const int channelBits = facts.bitDepth < 8 ? facts.bitDepth : 8;
    const bool grey = (facts.colorType & PNG_COLOR_MASK_COLOR) == 0;
    return int32_t{1} << (grey ? channelBits : 3 * channelBits);
}
