// SPDX-License-Identifier: MIT
// A BMP file's headers as the decoder needs them: the picture's size and depth, the form
// of its pixel data, where that data begins, the colour table of an indexed file and the
// channels of a true-colour one. Read and checked before any pixel. Internal to the core.
#pragma once

#include <cstdint>

#include "bmp_format.h"  // beside it, so that every layer reaches it
#include "image/failure.h"
#include "image/limits.h"
#include "io/source.h"
#include "pixelwren/image.h"

namespace pwcore {

// One colour channel of a true-colour pixel: the field of `bits` bits (1 to 8: a wider
// mask keeps its top 8) from bit `shift` up.
struct BmpField {
    uint8_t shift = 0;
    uint8_t bits = 0;
};

// A stored row of width pixels without and with its padding to a multiple of 4 bytes.
constexpr uint64_t bmpRowBytes(uint32_t width, uint16_t bitsPerPixel) {
    return (uint64_t{width} * bitsPerPixel + 7) / 8;
}
constexpr uint64_t bmpPaddedRow(uint64_t rowBytes) { return (rowBytes + 3) & ~uint64_t{3}; }

struct BmpHeader {
    uint64_t dataOffset = 0;
    uint32_t headerSize = 0;  // of the information header
    uint32_t width = 0;
    uint32_t rows = 0;
    bool topDown = false;  // rows stored top row first (a negative height)
    uint16_t bitsPerPixel = 0;
    uint32_t compression = kBmpPlain;
    BmpField channels[3];  // red, green, blue of a true-colour file
    uint32_t paletteCount = 0;
    pw_color palette[256] = {};

    bool indexed() const { return bitsPerPixel <= 8; }
    bool runLength() const { return compression == kBmpRle8 || compression == kBmpRle4; }
    uint64_t rowBytes() const { return bmpRowBytes(width, bitsPerPixel); }
    uint64_t paddedRow() const { return bmpPaddedRow(rowBytes()); }
};

// The fields of an information header as stored, before any check: what both the core's
// decoder and the kit's display read from a file.
struct BmpInfoFields {
    int64_t width = 0;
    int64_t height = 0;  // negative: rows stored top row first (never in the short form)
    uint16_t bitsPerPixel = 0;
    uint32_t compression = kBmpPlain;  // kBmpPlain where the header has no such field
    uint32_t colorsUsed = 0;           // 0 where the header has no such field
};

// The kit's rule for the height its size query gives, the header's low 16 bits: a
// negative one counts top-down rows, as many, but the least (-32768) has no positive
// peer in 16 bits and is kept as it is.
constexpr int16_t bmpRowsOfShortHeight(int16_t height) {
    return height < 0 && height != INT16_MIN ? static_cast<int16_t>(-height) : height;
}

// A colour-table entry as stored: blue, green, red (and a reserved byte but in the short
// form).
inline pw_color bmpTableColor(const uint8_t* entry) { return {entry[2], entry[1], entry[0]}; }

// Reads the fields of an information header of size bytes (12: the short form of 16-bit
// sizes; else the long form) from info, its first count bytes (the size field included).
// False when count ends before a field that form has.
bool readBmpInfoFields(const uint8_t* info, size_t count, uint32_t size, BmpInfoFields& fields);

// The red, green, blue and alpha masks of a true-colour file of bits bits a pixel: with
// bitfields, the four (alpha only when alphaMask says it is stored, else 0) from
// maskBytes, the 16 bytes at kBmpMasksAt; else 5-5-5 at 16 bits and bytes at 24 and 32.
void bmpMasks(uint16_t bits, uint32_t compression, bool alphaMask, const uint8_t* maskBytes, uint32_t masks[4]);

// The channels of the masks: each must lie inside the pixel and apart from the others,
// and red, green and blue must each be one run of bits. Alpha is left out. PW_OK, or
// PW_ERROR_CORRUPT / PW_ERROR_UNSUPPORTED with the reason in failure.
pw_result bmpChannels(const uint32_t masks[4], uint16_t bits, Failure& failure, BmpField channels[3]);

// Reads the headers and the colour table from the start of in, checking every field and
// the reader's limits; in is left at the end of the table. PW_OK, or a failure whose
// reason is in failure: PW_ERROR_FORMAT, PW_ERROR_UNSUPPORTED, PW_ERROR_CORRUPT,
// PW_ERROR_TRUNCATED, PW_ERROR_LIMIT or PW_ERROR_READ.
pw_result readBmpHeader(Source& in, const Limits& limits, Failure& failure, BmpHeader& header);

}  // namespace pwcore
