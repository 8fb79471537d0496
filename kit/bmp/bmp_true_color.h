// SPDX-License-Identifier: MIT
// True-colour BMP pixel data (16, 24 and 32 bits a pixel, with their default channels or
// bitfield masks) decoded at full colour. Internal to the kit.
#pragma once

#include "bmp_layout.h"
#include "kit/core/full_color.h"

// Where each of red, green and blue lies in a pixel: the field of `bits` bits (its top 8
// at most) from bit `shift` up. Any alpha field is left out: the palette has no
// transparency.
struct BmpChannels {
    uint8_t shift[3]{};
    uint8_t bits[3]{};
};

// True when the layout's pixels carry their colours: 16, 24 or 32 bits.
bool isBmpTrueColor(const BmpLayout& layout);

// The channels of a true-colour layout from the file's first count bytes: its masks
// with bitfields, else the default ones (5-5-5 for 16 bits). False for masks this codec
// refuses: none, a mask of 0, one that is not one run of bits, masks that overlap, one
// wider than the pixel, or bitfields at 24 bits.
bool readBmpChannels(const uint8_t* bytes, size_t count, const BmpLayout& layout, BmpChannels& channels);

// Decodes the stored rows of a picture width wide whose visible part is columns
// [firstColumn, firstColumn + full.width()) of rows [firstRow, firstRow + full.height())
// (0 the top row) into full. Rows past the end of the data are black.
void readBmpFullColor(ByteSource& in, const BmpLayout& layout, const BmpChannels& channels, uint32_t firstColumn,
                      uint32_t firstRow, FullColorPicture& full);

// The whole picture of a true-colour BMP file at full colour, as the display decodes it
// before fitting: PW_OK, PW_SHOW_CANNOT_OPEN, PW_SHOW_NOT_THIS_FORMAT, or
// PW_SHOW_UNSUPPORTED for a file that is not true colour or whose masks are refused.
int16_t decodeBmpFullColor(const char* path, FullColorPicture& full);
