// SPDX-License-Identifier: MIT
// A BMP file's headers as the decoder needs them: the picture's size and depth, the form
// of its pixel data, where that data begins, the colour table of an indexed file and the
// channels of a true-colour one. Read and checked before any pixel. Internal to the core.
#pragma once

#include <cstdint>

#include "image/failure.h"
#include "image/limits.h"
#include "io/source.h"
#include "pixelwren/image.h"

namespace pwcore {

// Values of the compression field.
enum BmpCompression : uint32_t {
    kBmpPlain = 0,
    kBmpRle8 = 1,
    kBmpRle4 = 2,
    kBmpBitfields = 3,
    kBmpJpeg = 4,
    kBmpPng = 5,
    kBmpAlphaBitfields = 6,
};

// One colour channel of a true-colour pixel: the field of `bits` bits (1 to 8: a wider
// mask keeps its top 8) from bit `shift` up.
struct BmpField {
    uint8_t shift = 0;
    uint8_t bits = 0;
};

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
    // A stored row without and with its padding to a multiple of 4 bytes.
    uint64_t rowBytes() const { return (uint64_t{width} * bitsPerPixel + 7) / 8; }
    uint64_t paddedRow() const { return (rowBytes() + 3) & ~uint64_t{3}; }
};

// Reads the headers and the colour table from the start of in, checking every field and
// the reader's limits; in is left at the end of the table. PW_OK, or a failure whose
// reason is in failure: PW_ERROR_FORMAT, PW_ERROR_UNSUPPORTED, PW_ERROR_CORRUPT,
// PW_ERROR_TRUNCATED, PW_ERROR_LIMIT or PW_ERROR_READ.
pw_result readBmpHeader(Source& in, const Limits& limits, Failure& failure, BmpHeader& header);

}  // namespace pwcore
