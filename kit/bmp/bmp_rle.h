// SPDX-License-Identifier: MIT
// Run-length BMP pixel data (8 bits a pixel in RLE8, 4 in RLE4) drawn into the active
// buffer by the core's run decoding. Internal to the kit.
#pragma once

#include "bmp_layout.h"
#include "kit/core/placement.h"

// True when the layout is a run-length form this codec draws: RLE8 with 8 bits a pixel,
// RLE4 with 4.
bool isBmpRle(const BmpLayout& layout);

// Decodes the runs from in (at the pixel data) into the visible part v of a picture of
// v.height rows, stored bottom row first unless topDown. Every visible pixel that the
// runs never reach shows the file's colour 0, as Pillow leaves it; a run or delta that
// leaves the picture is clipped, and decoding stops at the end of the bitmap or of the
// data. 4-bit values are drawn from palette entry 10 on, as the unpacked rows are.
void drawBmpRle(ByteSource& in, uint8_t bitsPerPixel, const Placement& v, bool topDown);
