// SPDX-License-Identifier: MIT
// 24-bit PCX pixel data (three planes of 8 bits: red, green, blue lines one after
// another in each scan line) decoded at full colour. Internal to the kit.
#pragma once

#include "kit/core/byte_source.h"
#include "kit/core/full_color.h"
#include "kit/core/pixelwren.h"

// True for three planes of 8 bits, the form that paint programs wrote for true colour.
bool isPcxTrueColor(const PcxHeader& header);

// Decodes the scan lines from in (just after the header) into full, the visible part v
// of the picture. Columns that the planes' lines do not reach are black.
void readPcxFullColor(ByteSource& in, const PcxHeader& header, const Placement& v, FullColorPicture& full);
