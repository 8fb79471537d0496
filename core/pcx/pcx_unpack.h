// SPDX-License-Identifier: MIT
// Turning decoded PCX scan lines into pixels: the file's own indices (plus a base the
// caller chooses), or RGB for three planes of 8 bits. The core's reader stores whole
// rows, the kit's display the columns that its buffer shows. Internal to the core.
#pragma once

#include <cstdint>

#include "pcx/pcx_header.h"

namespace pwcore::pcx {

// Stores count pixels, the line's columns first .. first + count - 1, at dest: each
// index plus base, or three bytes of RGB. Columns past form.reach read nothing of the
// line and are stored as base (black for RGB). line holds the planes the form reads,
// bytesPerLine apart.
void unpackColumns(const LineForm& form, const uint8_t* line, uint32_t first, uint32_t count, uint8_t base,
                   uint8_t* dest);

}  // namespace pwcore::pcx
