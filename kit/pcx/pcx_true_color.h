// SPDX-License-Identifier: MIT
// 24-bit PCX pixel data (three planes of 8 bits: red, green, blue lines one after
// another in each scan line) decoded at full colour by the core's PCX code. Internal to
// the kit.
#pragma once

#include "kit/core/byte_source.h"
#include "kit/core/full_color.h"
#include "kit/core/pixelwren.h"
#include "pcx/pcx_header.h"

// Decodes the scan lines from in (just after the header) into full, the visible part v
// of the picture. Columns that the planes' lines do not reach are black.
void readPcxFullColor(ByteSource& in, const pwcore::pcx::Header& header, const Placement& v, FullColorPicture& full);
