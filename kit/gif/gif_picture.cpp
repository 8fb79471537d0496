// SPDX-License-Identifier: MIT
#include "gif_picture.h"

ActiveFrame::ActiveFrame(const PwColorTable& table, uint16_t frameWidth, uint16_t frameHeight, uint8_t* scratchRow)
    : first(static_cast<uint8_t>(table.first)), scratch(scratchRow) {
    width = frameWidth;
    height = frameHeight;
    // Values from table.count up get key 0, so none of the 256 keys is left unset.
    for (unsigned i = 0; i < 256; ++i) keys[i] = i < table.count ? colorKey(table.colors[i]) : 0;
}

const uint8_t* ActiveFrame::row(uint32_t y) const {
    const uint8_t* in = pwBufferRow(static_cast<int32_t>(y));
    if (first == 0) return in;
    // The next call overwrites this row in scratch; with first 10, pixel 12 becomes 2 and pixel 9
    // wraps to 255.
    for (uint32_t x = 0; x < width; ++x) scratch[x] = static_cast<uint8_t>(in[x] - first);
    return scratch;
}
