// SPDX-License-Identifier: MIT
// Turning one decoded PCX scan line into an image row: the file's own indices, or RGB
// for three planes of 8 bits. Internal to the core.
#pragma once

#include <cstdint>

#include "pcx/pcx_header.h"

namespace pwcore::pcx {

// Stores width pixels of line (planes lines of bytesPerLine bytes, each long enough for
// width pixels: shapeOf checked that) at row.
void unpackLine(const Shape& shape, uint32_t bytesPerLine, const uint8_t* line, uint8_t* row);

}  // namespace pwcore::pcx
