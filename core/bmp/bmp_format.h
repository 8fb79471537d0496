// SPDX-License-Identifier: MIT
// The numbers of the BMP layout that the core's reader, the kit and pwtool share: the
// headers' sizes, where the fields they look at lie, the compression field's values and
// the depths a BMP has. Internal to the core; it includes nothing of the core's, so that
// every layer reaches it.
#pragma once

#include <cstdint>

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

// The file header's and the information header's sizes together.
constexpr uint32_t kBmpFileHeaderSize = 14;
// Where the bitfield masks lie in the file: right after a 40-byte information header,
// and at the same place inside a longer one.
constexpr uint32_t kBmpMasksAt = kBmpFileHeaderSize + 40;

// The information header of the short form, whose sizes are 16 bits.
constexpr uint32_t kBmpShortInfoSize = 12;
// Where the depth field lies in the file, after the short form's sizes or the long one's.
constexpr uint32_t bmpDepthAt(uint32_t infoSize) { return kBmpFileHeaderSize + (infoSize == kBmpShortInfoSize ? 10 : 14); }
// Where the compression field lies in the file; the short form has none.
constexpr uint32_t kBmpCompressionAt = kBmpFileHeaderSize + 16;

// The depths a BMP's pixels can have, whether or not a reader decodes them.
constexpr bool bmpDepthExists(uint32_t bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}
// Compressions whose pixels are laid out by masks.
constexpr bool bmpHasBitfields(uint32_t compression) {
    return compression == kBmpBitfields || compression == kBmpAlphaBitfields;
}

}  // namespace pwcore
