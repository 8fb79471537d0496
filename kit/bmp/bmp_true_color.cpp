// SPDX-License-Identifier: MIT
// Decoding 16, 24 and 32-bit BMP rows into full-colour rows: each stored row is read
// once (from the block in hand when it lies there whole) and its visible pixels are
// translated into red, green, blue.
#include "bmp_true_color.h"

#include <cstring>

#include "bmp/bmp_rows.h"
#include "kit/core/opened_file.h"

namespace {

// The core's unpacker for the channels.
pwcore::BmpRowUnpacker unpackerFor(uint8_t bitsPerPixel, const BmpChannels& c) {
    pwcore::BmpField fields[3];
    for (int k = 0; k < 3; ++k) fields[k] = {c.shift[k], c.bits[k]};
    return pwcore::BmpRowUnpacker(bitsPerPixel, fields);
}

}  // namespace

bool isBmpTrueColor(const BmpLayout& layout) {
    return layout.bitsPerPixel == 16 || layout.bitsPerPixel == 24 || layout.bitsPerPixel == 32;
}

bool readBmpChannels(const uint8_t* bytes, size_t count, const BmpLayout& layout, BmpChannels& channels) {
    const bool fields = layout.compression == pwcore::kBmpBitfields || layout.compression == pwcore::kBmpAlphaBitfields;
    if (layout.compression != pwcore::kBmpPlain && !fields) return false;
    // An alpha mask follows in a header of 56 bytes or more, or with alpha bitfields.
    const bool alpha = layout.headerSize >= 56 || layout.compression == pwcore::kBmpAlphaBitfields;
    uint8_t maskBytes[16] = {};
    if (fields) {
        if (layout.bitsPerPixel == 24 || layout.shortForm) return false;
        const size_t end = pwcore::kBmpMasksAt + (alpha ? 16 : 12);
        if (count < end) return false;
        std::memcpy(maskBytes, bytes + pwcore::kBmpMasksAt, end - pwcore::kBmpMasksAt);
    }
    uint32_t masks[4];
    pwcore::bmpMasks(layout.bitsPerPixel, layout.compression, alpha, maskBytes, masks);
    pwcore::Failure failure;
    pwcore::BmpField kept[3];
    if (pwcore::bmpChannels(masks, layout.bitsPerPixel, failure, kept) != PW_OK) return false;
    for (int k = 0; k < 3; ++k) channels.shift[k] = kept[k].shift, channels.bits[k] = kept[k].bits;
    return true;
}

void readBmpFullColor(ByteSource& in, const BmpLayout& layout, const BmpChannels& channels, uint32_t firstColumn,
                      uint32_t firstRow, FullColorPicture& full) {
    const uint32_t width = static_cast<uint32_t>(layout.width);
    const uint32_t height = layout.rows();
    const bool topDown = layout.height < 0;
    const uint32_t padded = bmpPaddedRow(bmpRowBytes(width, layout.bitsPerPixel));
    const pwcore::BmpRowUnpacker translate = unpackerFor(layout.bitsPerPixel, channels);
    // Stored rows before the first visible one: the rows below it, or above it top-down.
    const uint32_t before = topDown ? firstRow : height - (firstRow + full.height());
    in.skip(before * padded);
    for (uint32_t k = 0; k < full.height(); ++k) {
        uint8_t* out = topDown ? full.rowFromTop(k) : full.rowFromBottom(k);
        const uint8_t* row = in.current();
        if (in.available() >= padded) {
            in.take(padded);
        } else {
            in.copy(pwState.lineBuffer, padded);  // across two blocks, or cut short: zeros
            row = pwState.lineBuffer;
        }
        translate(row, firstColumn, full.width(), out);
    }
}

int16_t decodeBmpFullColor(const char* path, FullColorPicture& full) {
    return decodePicture(path, 0, [&full](ByteSource& in) -> int16_t {
        in.fill();
        const BmpLayout layout = readBmpLayout(in.current(), in.available());
        if (!layout.signature || !layout.complete || layout.tableBytes() < 0) return PW_SHOW_NOT_THIS_FORMAT;
        BmpChannels channels;
        if (!isBmpTrueColor(layout) || !readBmpChannels(in.current(), in.available(), layout, channels))
            return PW_SHOW_UNSUPPORTED;
        if (layout.width <= 0 || layout.oversized() || !full.allocate(static_cast<uint32_t>(layout.width), layout.rows()))
            return PW_SHOW_UNSUPPORTED;
        in.skipTo(layout.dataOffset);
        readBmpFullColor(in, layout, channels, 0, 0, full);
        return PW_OK;
    });
}
