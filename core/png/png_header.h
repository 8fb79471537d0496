// SPDX-License-Identifier: MIT
// What a PNG's chunks before its pixels say, and the forms its rows are read in: the
// facts and transforms that the core's reader and the kit's display share. Internal to
// core/png.
#pragma once

#include <cstdint>

#include "pixelwren/common.h"
#include "png/png_io.h"

namespace pwcore {

struct PngHeader {
    uint32_t width = 0, height = 0;
    int depth = 0, colorType = 0, channels = 0;
    bool interlaced = false;
    bool indexed() const { return colorType == PNG_COLOR_TYPE_PALETTE; }
    bool grey() const { return colorType == PNG_COLOR_TYPE_GRAY; }
    // Indexed and plain grey rows are read as values, one byte each; the rest as colours.
    bool givesIndices() const { return indexed() || grey(); }
};

// Reads the signature and the chunks up to the pixels (libpng's checks on the way);
// false when libpng gave up, its reason in the session's messages.
bool readPngHeader(PngReading& reading, PngHeader& header);

// The PLTE's entries (at most 256) into colors; gives how many there are, 0 without one.
uint32_t readPngPlte(const PngReading& reading, pw_color* colors);

// Rows of one byte a pixel: the values below 8 bits unpacked, 16 bits cut to their top 8.
void askForPngValues(png_structp png, const PngHeader& header);

// Rows of red, green, blue bytes from any form but indexed: low grey depths and tRNS
// expanded, 16 bits cut to their top 8 (as Pillow reads them), grey spread to the three,
// and alpha dropped unblended.
void askForPngRgb(png_structp png);

}  // namespace pwcore
