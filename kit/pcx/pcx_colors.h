// SPDX-License-Identifier: MIT
// The colours of a PCX file, read by the core's rules: the 256 of the palette block at
// its end, or the 16 of its header.
#pragma once

#include "kit/core/byte_source.h"
#include "pcx/pcx_header.h"

// Which header versions send a reader to the palette block; the display and the colour
// query each have their own (see their callers).
enum class PcxBlockVersions {
    onlyFive,      // version 5 exactly
    fiveAndLater,  // 5 or more, the version read as a signed byte (128 and up count as below)
};

// The 256 colours of the palette block, the last 769 bytes of the data (the marker 12, then
// the colours), read into the kit's lineBuffer. nullptr when the header's version is not
// one of versions, or the block is missing, short or unmarked. Once the block was looked
// for, the data has ended.
ColorTriple* readPcxPaletteBlock(ByteSource& in, const pwcore::pcx::Header& header, PcxBlockVersions versions);

// The header's 16 colours; a one-plane 1-bit file whose first two header colours are the
// same shows black and white instead, as such files mean (many writers leave that
// palette unset, all black or black and then white from entry 8).
void pcxHeaderColors(const pwcore::pcx::Header& header, ColorTriple out[16]);
