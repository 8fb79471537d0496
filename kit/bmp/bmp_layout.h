// SPDX-License-Identifier: MIT
// The fields of a BMP file's headers, read once from its first bytes and checked by
// the codec's operations, and the colour-table entries turned into triples.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/core/byte_source.h"

struct BmpLayout {
    bool signature = false;  // begins with "BM"
    bool complete = false;   // every field of its form was there
    bool shortForm = false;  // the 12-byte information header
    uint16_t dataOffset = 0;  // low 16 bits of the pixel data offset
    uint16_t headerSize = 0;  // low 16 bits of the information header's size
    // As the file gives them: 16 bits unsigned in the short form, 32 bits signed in the
    // long one, where a negative height means a top-down file.
    int32_t width = 0;
    int32_t height = 0;
    uint8_t bitsPerPixel = 0;
    uint32_t compression = 0;  // 0 where the header has no such field

    // Colour-table bytes between the headers and the pixel data; negative when the
    // pixel data would begin inside the headers.
    int32_t tableBytes() const { return int32_t{dataOffset} - 14 - headerSize; }
    uint16_t entrySize() const { return shortForm ? 3 : 4; }
    uint32_t tableStart() const { return 14u + headerSize; }
    // Bytes of bitfield masks between a 40-byte information header and the colour table:
    // three masks, or four with alpha bitfields; longer headers hold them.
    uint32_t masksAfterHeader() const {
        if (headerSize >= 52 || shortForm) return 0;
        return compression == 3 ? 12 : compression == 6 ? 16 : 0;
    }
    // A side that no 16-bit size can hold: refused rather than taken modulo 65536.
    bool oversized() const { return width > 65535 || height > 65535 || height < -65535; }
    // Stored rows, whichever way they lie; negated unsigned, so that the least height has one.
    uint32_t rows() const { return height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height); }
};

// Reads the layout from the first count bytes of a file.
BmpLayout readBmpLayout(const uint8_t* bytes, size_t count);

// Bytes of one stored row for a depth (before padding to a multiple of 4), and padded:
// the core's, in the 32 bits the display's 16-bit sizes need.
uint32_t bmpRowBytes(uint32_t width, uint8_t bitsPerPixel);
uint32_t bmpPaddedRow(uint32_t rowBytes);

// Converts count entries (blue, green, red[, reserved]) from the reader into triples.
void readBmpColors(ByteSource& reader, uint16_t entrySize, uint16_t count, ColorTriple* colors);
