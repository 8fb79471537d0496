// SPDX-License-Identifier: MIT
#include "pcx/pcx_header.h"

#include <algorithm>

#include "codec/codecs.h"

namespace pwcore {

namespace {

bool knownVersion(uint8_t version) { return version == 0 || (version >= 2 && version <= 5); }
bool knownBits(uint8_t bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

// Low byte first, built from single bytes, so p needs no alignment and the host's byte order does
// not matter.
uint16_t le16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// A PCX has no signature beyond its first byte, so the next three must make sense too:
// it is tried after every other format.
bool isPcx(const uint8_t* head, size_t count) {
    // The count is tested first, so a shorter head is never indexed.
    return count >= 4 && head[0] == pcx::kManufacturer && knownVersion(head[1]) &&
           head[2] == pcx::kRunLengthEncoding && knownBits(head[3]);
}

namespace pcx {

// Only splits the bytes into fields and judges none of them; shapeOf does the refusing.
Header parseHeader(const uint8_t (&bytes)[kHeaderSize]) {
    Header h;
    h.version = bytes[1];
    h.encoding = bytes[2];
    h.bitsPerPixel = bytes[3];
    // The corners are kept signed: a stored 40000 becomes -25536 here, and storedWindow casts it
    // back to 40000.
    h.xMin = static_cast<int16_t>(le16At(bytes + 4));
    h.yMin = static_cast<int16_t>(le16At(bytes + 6));
    h.xMax = static_cast<int16_t>(le16At(bytes + 8));
    h.yMax = static_cast<int16_t>(le16At(bytes + 10));
    for (int i = 0; i < 16; ++i) h.colors[i] = {bytes[16 + 3 * i], bytes[17 + 3 * i], bytes[18 + 3 * i]};
    h.planes = bytes[65];
    h.bytesPerLine = le16At(bytes + 66);
    return h;
}

namespace {

// The kinds this core decodes: 1, 2, 4 or 8 bits in one plane, 1 bit in 2 to 4 planes,
// 8 bits in 3 planes.
bool decodedKind(uint8_t bits, uint8_t planes) {
    return (planes == 1 && knownBits(bits)) || (bits == 1 && planes >= 2 && planes <= 4) || (bits == 8 && planes == 3);
}

// The clamp only matters for kinds that shapeOf refuses: 0 planes give 0 bits and 6 planes give 4,
// while 1 bit in 3 planes gives 3.
uint32_t indexBits(int bits, int planes) {
    if (bits == 8 || bits == 4 || bits == 2) return static_cast<uint32_t>(bits);
    if (planes == 1) return 1;
    return static_cast<uint32_t>(std::clamp(planes, 0, 4));
}

}  // namespace

LineForm lineFormOf(int bits, int planes, uint32_t bytesPerLine) {
    LineForm form;
    form.bytesPerLine = bytesPerLine;
    const uint32_t bytes = planes > 0 ? bytesPerLine : 0;
    if (bits == 8 && planes == 3) {
        form.layout = Layout::trueColor;
        form.pixelBits = 24;
        form.reach = bytes;
        return form;
    }
    form.pixelBits = indexBits(bits, planes);
    const bool packed = bits == 8 || bits == 4 || bits == 2 || planes == 1;
    form.layout = packed ? Layout::packed : Layout::planar;
    // A packed line has at least 1 bit a pixel, so the division is never by zero, even where
    // planar bits are 0. Ten bytes reach 20 columns at 4 bits, and 80 in 1-bit planes, since each
    // plane spans the full width.
    form.reach = packed ? bytes * 8 / form.pixelBits : bytes * 8;
    return form;
}

pw_result shapeOf(const Header& h, Shape& shape, Failure& failure) {
    if (h.encoding != kRunLengthEncoding || !knownVersion(h.version))
        return failure.set(PW_ERROR_FORMAT, "PCX: version %u, encoding %u is not a PCX header", h.version,
                           h.encoding);
    if (!decodedKind(h.bitsPerPixel, h.planes))
        return failure.set(PW_ERROR_UNSUPPORTED, "PCX: %u bits in %u planes is not a kind this reader decodes",
                           h.bitsPerPixel, h.planes);
    // The unsigned view matters here: a window from 0 to 39999 is 40000 wide, but its right corner
    // is negative as int16_t and would seem to lie before the left.
    const StoredWindow window = storedWindow(h);
    if (!window.holdsPixels())
        return failure.set(PW_ERROR_CORRUPT, "PCX: the window (%u, %u) to (%u, %u) holds no pixels", window.xMin,
                           window.yMin, window.xMax, window.yMax);
    shape.width = window.width();
    shape.height = window.height();
    shape.form = lineFormOf(h.bitsPerPixel, h.planes, h.bytesPerLine);
    // Each plane's line must hold the width; the unpacking reads no further.
    if (shape.form.reach < shape.width)
        return failure.set(PW_ERROR_CORRUPT, "PCX: %u bytes a line cannot hold %u pixels of %u bits", h.bytesPerLine,
                           shape.width, h.bitsPerPixel);
    // decodedKind has limited the planes to 4, so this is at most 4 x 65535 = 262140.
    shape.lineBytes = uint32_t{h.planes} * h.bytesPerLine;
    return PW_OK;
}

}  // namespace pcx
}  // namespace pwcore
