// SPDX-License-Identifier: MIT
// Uncompressed BMP pixel data: rows of 1, 4 or 8-bit indices, or of 16, 24 or 32-bit
// colours, each stored row padded to a multiple of 4 bytes. The row unpacker is shared
// by the core's decoder and the kit's display, which place the rows where each needs
// them. Internal to the core.
#pragma once

#include <cstdint>

#include "bmp_header.h"
#include "image/image.h"

namespace pwcore {

// Turns columns [first, first + count) of one stored row into pixels: indices plus
// indexBase (a display that keeps its own colours below the picture's), or red, green,
// blue through the channels. Nothing is allocated; the caller guards first + count
// inside the picture and the stored row's bytes.
class BmpRowUnpacker {
public:
    BmpRowUnpacker(uint16_t bitsPerPixel, const BmpField* channels, uint8_t indexBase = 0);
    explicit BmpRowUnpacker(const BmpHeader& h, uint8_t indexBase = 0)
        : BmpRowUnpacker(h.bitsPerPixel, h.channels, indexBase) {}

    // One call through a pointer chosen once: the display calls this for every row.
    void operator()(const uint8_t* row, uint32_t first, uint32_t count, uint8_t* out) const {
        unpack_(*this, row, first, count, out);
    }
    uint8_t base() const { return base_; }
    const BmpField* channels() const { return channels_; }

private:
    using Unpack = void (*)(const BmpRowUnpacker&, const uint8_t*, uint32_t, uint32_t, uint8_t*);
    Unpack unpack_;
    uint8_t base_;
    BmpField channels_[3];
};

// Decodes the stored rows from in (at the pixel data) into image, which has the
// header's size and kind (indices as the file stores them, or RGB); every pixel is
// written, those past the end of the data as 0. row is scratch of header.paddedRow()
// bytes. PW_OK, or PW_ERROR_TRUNCATED / PW_ERROR_READ with the rows decoded so far.
pw_result decodeBmpRows(Source& in, const BmpHeader& header, pw_image& image, uint8_t* row, Failure& failure);

}  // namespace pwcore
