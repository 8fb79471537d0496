// SPDX-License-Identifier: MIT
// Run-length BMP pixel data: RLE8 (8 bits a pixel) and RLE4 (4). Internal to the core.
#pragma once

#include "bmp_header.h"
#include "image/image.h"

namespace pwcore {

// Decodes the runs from in (at the pixel data) into image, an indexed image of the
// header's size that is all zero: pixels the runs never reach keep the file's colour 0.
// A run or delta that leaves the picture is clipped at its edge, and decoding ends at
// the end-of-bitmap code or past the last row. PW_OK, or PW_ERROR_TRUNCATED /
// PW_ERROR_READ (the data ends first) with what was decoded left in image.
pw_result decodeBmpRle(Source& in, const BmpHeader& header, pw_image& image, Failure& failure);

}  // namespace pwcore
