// SPDX-License-Identifier: MIT
#include "pcx/pcx_header.h"

#include "codec/codecs.h"

namespace pwcore {

namespace {

bool knownVersion(uint8_t version) { return version == 0 || (version >= 2 && version <= 5); }
bool knownBits(uint8_t bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

uint16_t le16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// A PCX has no signature beyond its first byte, so the next three must make sense too:
// it is tried after every other format.
bool isPcx(const uint8_t* head, size_t count) {
    return count >= 4 && head[0] == pcx::kManufacturer && knownVersion(head[1]) &&
           head[2] == pcx::kRunLengthEncoding && knownBits(head[3]);
}

namespace pcx {

Header parseHeader(const uint8_t (&bytes)[kHeaderSize]) {
    Header h;
    h.version = bytes[1];
    h.encoding = bytes[2];
    h.bitsPerPixel = bytes[3];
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

bool layoutOf(uint8_t bits, uint8_t planes, Layout& layout, uint32_t& pixelBits) {
    if (planes == 1 && knownBits(bits)) {
        layout = Layout::packed;
        pixelBits = bits;
    } else if (bits == 1 && planes >= 2 && planes <= 4) {
        layout = Layout::planar;
        pixelBits = planes;
    } else if (bits == 8 && planes == 3) {
        layout = Layout::trueColor;
        pixelBits = 24;
    } else {
        return false;
    }
    return true;
}

}  // namespace

pw_result shapeOf(const Header& h, Shape& shape, Failure& failure) {
    if (h.encoding != kRunLengthEncoding || !knownVersion(h.version))
        return failure.set(PW_ERROR_FORMAT, "PCX: version %u, encoding %u is not a PCX header", h.version,
                           h.encoding);
    if (!layoutOf(h.bitsPerPixel, h.planes, shape.layout, shape.pixelBits))
        return failure.set(PW_ERROR_UNSUPPORTED, "PCX: %u bits in %u planes is not a kind this reader decodes",
                           h.bitsPerPixel, h.planes);
    if (h.xMax < h.xMin || h.yMax < h.yMin)
        return failure.set(PW_ERROR_CORRUPT, "PCX: the window (%d, %d) to (%d, %d) holds no pixels", h.xMin, h.yMin,
                           h.xMax, h.yMax);
    shape.width = static_cast<uint32_t>(h.xMax - h.xMin + 1);
    shape.height = static_cast<uint32_t>(h.yMax - h.yMin + 1);
    // Each plane's line must hold the width; the unpacking reads no further.
    const uint32_t neededBytes = (shape.width * h.bitsPerPixel + 7) / 8;
    if (h.bytesPerLine < neededBytes)
        return failure.set(PW_ERROR_CORRUPT, "PCX: %u bytes a line cannot hold %u pixels of %u bits", h.bytesPerLine,
                           shape.width, h.bitsPerPixel);
    shape.lineBytes = uint32_t{h.planes} * h.bytesPerLine;
    return PW_OK;
}

}  // namespace pcx
}  // namespace pwcore
