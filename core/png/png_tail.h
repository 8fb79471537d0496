// SPDX-License-Identifier: MIT
// The chunks after a PNG's last row. The rest of the image data is passed over by its
// chunks' lengths, never inflated: a picture of one pixel may carry any amount of
// compressed data after its rows. The chunks from there to IEND are read by a libpng
// session of their own, which begins with a stand-in picture of one pixel in the same
// form, so that libpng checks them as it checks the chunks after image data. Internal
// to core/png.
#pragma once

#include <cstdint>

#include "image/limits.h"
#include "io/source.h"
#include "png/png_header.h"
#include "png/png_io.h"

namespace pwcore {

// in stands after the last row, imageDataLeft bytes before the end of the IDAT chunk
// under way. False, with libpng's messages, when libpng gives up on a chunk or the data
// ends before IEND.
bool readPngTail(Source& in, uint64_t imageDataLeft, const PngHeader& header, const Limits& limits,
                 PngMessages& messages);

}  // namespace pwcore
