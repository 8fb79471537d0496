// SPDX-License-Identifier: MIT
// Grey and true-colour PNGs decoded at full colour, for the fitting that true-colour BMP
// and PCX take. Internal to kit/png.
#pragma once

#include "kit/core/full_color.h"
#include "kit/core/placement.h"
#include "png_session.h"

// Decodes the visible part p of the PNG into full, as red, green, blue bytes; false when
// libpng gave up. Rows a broken file never reaches stay as full holds them.
bool readPngFullColor(const pwcore::PngReading& reading, const pwcore::PngHeader& header, const Placement& p,
                      FullColorPicture& full);

// The colours the pixels of a grey or true-colour PNG tell apart, alpha left out and each
// channel counted to the 8 bits the display keeps; 0 for an indexed PNG.
int32_t pngTrueColors(const pwcore::PngHeader& header);
