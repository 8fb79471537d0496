// SPDX-License-Identifier: MIT
#include "png_true_color.h"

#include <cstring>

#include "png/png_rows.h"

bool readPngFullColor(const pwcore::PngReading& reading, const pwcore::PngHeader& header, const Placement& p,
                      FullColorPicture& full) {
    pwcore::askForPngRgb(reading.png());
    pwcore::PngRowWalk walk;
    if (!pwcore::startPngRows(reading, walk)) return false;
    // The whole row comes through the line buffer (65535 pixels of 3 bytes fit there); an
    // interlaced pass fills only some of its pixels, so the line is first given the row as
    // decoded so far.
    uint8_t* line = pwState.lineBuffer;
    uint8_t* visible = line + size_t{3} * static_cast<uint32_t>(p.firstColumn);
    const size_t bytes = size_t{3} * static_cast<uint32_t>(p.columns());
    const auto first = static_cast<uint32_t>(p.firstRow);
    auto kept = [&](uint32_t y) { return full.rowFromTop(y - first); };
    const pwcore::PngRows rows = pwcore::readPngRows(
        reading, header.height, pwcore::PngRowRange{first, static_cast<uint32_t>(p.endRow)}, walk,
        [&](uint32_t y, bool filled) {
            if (header.interlaced && filled) std::memcpy(visible, kept(y), bytes);
            return line;
        },
        [&](uint32_t y, bool filled) {
            if (filled) std::memcpy(kept(y), visible, bytes);
            return true;
        });
    return rows == pwcore::PngRows::done;
}

int32_t pngTrueColors(const pwcore::PngHeader& header) {
    if (header.indexed()) return 0;
    const int channelBits = header.depth < 8 ? header.depth : 8;
    const bool grey = (header.colorType & PNG_COLOR_MASK_COLOR) == 0;
    return int32_t{1} << (grey ? channelBits : 3 * channelBits);
}
