// SPDX-License-Identifier: MIT
#include "bmp_layout.h"

BmpLayout readBmpLayout(const uint8_t* bytes, size_t count) {
    BmpLayout layout;
    ByteSource in = ByteSource::overMemory(bytes, count);
    uint8_t b = in.byte(), m = in.byte();
    layout.signature = !in.ended() && b == 'B' && m == 'M';
    in.skip(8);  // file size, two reserved words
    layout.dataOffset = static_cast<uint16_t>(in.le32());
    layout.headerSize = static_cast<uint16_t>(in.le32());
    layout.shortForm = layout.headerSize == 12;
    if (layout.shortForm) {
        layout.width = in.le16();
        layout.height = in.le16();
        in.skip(2);  // planes
        layout.bitsPerPixel = static_cast<uint8_t>(in.le16());
    } else {
        layout.width = static_cast<int32_t>(in.le32());
        layout.height = static_cast<int32_t>(in.le32());
        in.skip(2);  // planes
        layout.bitsPerPixel = static_cast<uint8_t>(in.le16());
        // The 16-byte form of the long header ends before the compression field.
        if (layout.headerSize >= 20) layout.compression = in.le32();
    }
    layout.complete = !in.ended();
    return layout;
}

void readBmpColors(ByteSource& reader, uint16_t entrySize, uint16_t count, ColorTriple* colors) {
    for (uint16_t k = 0; k < count; ++k) {
        uint8_t blue = reader.byte(), green = reader.byte(), red = reader.byte();
        if (entrySize == 4) reader.byte();
        colors[k] = {red, green, blue};
    }
}
