// SPDX-License-Identifier: MIT
// Uncompressed BMP pixel data: rows of 1, 4 or 8-bit indices, or of 16, 24 or 32-bit
// colours, each stored row padded to a multiple of 4 bytes. Internal to the core.
#pragma once

#include <cstdint>

#include "bmp_header.h"
#include "image/image.h"

namespace pwcore {

// Decodes the stored rows from in (at the pixel data) into image, which has the
// header's size and kind (indices as the file stores them, or RGB) and is all zero.
// row is scratch of header.paddedRow() bytes. PW_OK, or PW_ERROR_TRUNCATED /
// PW_ERROR_READ with the rows decoded so far left in image.
pw_result decodeBmpRows(Source& in, const BmpHeader& header, pw_image& image, uint8_t* row, Failure& failure);

}  // namespace pwcore
