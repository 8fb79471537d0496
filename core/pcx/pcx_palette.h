// SPDX-License-Identifier: MIT
// The colours of a PCX file: the 256 of the palette block at its end (8-bit files of
// version 5), grey levels for other 8-bit files, else the 16 of the header. Internal to
// the core.
#pragma once

#include <cstdint>

#include "io/source.h"
#include "pcx/pcx_header.h"

namespace pwcore::pcx {

// The header's colours for pixels of fewer than 8 bits: as many as the pixels reach.
// A one-plane 1-bit file whose first two colours are the same means black and white
// (many writers leave that palette unset). Gives the count.
uint32_t headerColors(const Header& header, const Shape& shape, pw_color* out);
void greyLevels(pw_color (&out)[256]);
// The 256 colours of the block that makes up the data's last 769 bytes (the marker 12,
// then the colours); false when the block is missing, short or unmarked. Leaves in
// anywhere after where it was.
bool readPaletteBlock(Source& in, pw_color (&out)[256]);

}  // namespace pwcore::pcx
