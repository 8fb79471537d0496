// SPDX-License-Identifier: MIT
// The colours of a PCX file: the 256 of the palette block at its end (8-bit files of
// version 5), grey levels for other 8-bit files, else the 16 of the header. Internal to
// the core.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/source.h"
#include "pcx/pcx_header.h"

namespace pwcore::pcx {

// The only version whose files end with a palette block for their 8-bit pixels.
constexpr uint8_t kBlockVersion = 5;
// The block: the marker, then 256 colours of red, green and blue.
constexpr size_t kBlockSize = 769;
constexpr uint8_t kBlockMarker = 12;

// The first count (2 to 16) of the header's colours. A one-plane 1-bit file whose
// first two colours are the same means black and white (many writers leave that
// palette unset).
void headerColors(const Header& header, uint32_t count, pw_color* out);
// True when the `have` bytes at block are a whole, marked palette block.
bool isPaletteBlock(const uint8_t* block, size_t have);
void greyLevels(pw_color (&out)[256]);
// The 256 colours of the block that makes up the data's last 769 bytes (the marker 12,
// then the colours); false when the block is missing, short or unmarked. Leaves in
// anywhere after where it was.
bool readPaletteBlock(Source& in, pw_color (&out)[256]);

}  // namespace pwcore::pcx
