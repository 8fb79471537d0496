// SPDX-License-Identifier: MIT
#include "bmp_layout.h"

#include <cstring>

#include "bmp/bmp_header.h"
#include "codec/codecs.h"

// Turns a BMP's first bytes into a BmpLayout: a ByteSource walks the file header, then the core
// parses the information fields from a zero-filled copy. The row-size helpers narrow the core's
// results to 32 bits, and readBmpColors takes table entries from a reader already standing at the
// table.
BmpLayout readBmpLayout(const uint8_t* bytes, size_t count) {
    BmpLayout layout;
    ByteSource in = ByteSource::overMemory(bytes, count);
    layout.signature = pwcore::isBmp(bytes, count);
    in.skip(10);  // the signature, file size, two reserved words  // file size, two reserved words
    // Offsets wrap modulo 65536: 65590 is kept as 54.
    layout.dataOffset = static_cast<uint16_t>(in.le32());
    layout.headerSize = static_cast<uint16_t>(in.le32());
    layout.shortForm = layout.headerSize == 12;
    // Bytes past count read as 0, so that a short record still gives the fields it has.
    constexpr size_t kInfo = pwcore::kBmpFileHeaderSize, kFields = 36;
    uint8_t info[kFields] = {};
    // Tested first because the unsigned subtraction would wrap for a count below the file header's
    // size.
    const size_t have = count > kInfo ? count - kInfo : 0;
    if (have) std::memcpy(info, bytes + kInfo, have < kFields ? have : kFields);
    pwcore::BmpInfoFields fields, reached;
    pwcore::readBmpInfoFields(info, kFields, layout.headerSize, fields);
    // Parsed again with the real byte count: the values come from the padded parse above, and only
    // this result tells whether they were all present.
    layout.complete = !in.ended() && pwcore::readBmpInfoFields(info, have, layout.headerSize, reached);
    layout.width = static_cast<int32_t>(fields.width);
    layout.height = static_cast<int32_t>(fields.height);
    layout.bitsPerPixel = static_cast<uint8_t>(fields.bitsPerPixel);
    layout.compression = fields.compression;
    return layout;
}

uint32_t bmpRowBytes(uint32_t width, uint8_t bitsPerPixel) {
    return static_cast<uint32_t>(pwcore::bmpRowBytes(width, bitsPerPixel));
}
uint32_t bmpPaddedRow(uint32_t rowBytes) { return static_cast<uint32_t>(pwcore::bmpPaddedRow(rowBytes)); }

// entrySize must not exceed 4, the size of entry, and colors needs room for count triples.
void readBmpColors(ByteSource& reader, uint16_t entrySize, uint16_t count, ColorTriple* colors) {
    for (uint16_t k = 0; k < count; ++k) {
        uint8_t entry[4];
        reader.copy(entry, entrySize);
        const pw_color c = pwcore::bmpTableColor(entry);
        colors[k] = {c.red, c.green, c.blue};
    }
}
