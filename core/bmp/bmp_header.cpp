// SPDX-License-Identifier: MIT
// Reading and checking a BMP file's headers: the 14-byte file header, the information
// header in any of its sizes (12 bytes in the OS/2 short form with 16-bit sizes, 16 to
// 64 in the long forms, 108 and 124 in V4 and V5), the bitfield masks of true colour
// and the colour table of indexed files.
#include "bmp_header.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pwcore {
namespace {

constexpr uint32_t kFileHeaderSize = kBmpFileHeaderSize;
// Every field the decoder uses lies in the first 56 bytes of the information header,
// the masks of a 40-byte header (which follow it) put in their place from byte 40 on.
constexpr uint32_t kKeptInfo = 56;
constexpr uint32_t kShortForm = kBmpShortInfoSize;
constexpr uint32_t kOs2Form = 64;  // its compression values 3 and 4 mean other things

uint16_t le16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32At(const uint8_t* p) { return le16At(p) | uint32_t{le16At(p + 2)} << 16; }

pw_result endedInside(const Source& in, Failure& failure, const char* part) {
    if (in.failed()) return failure.set(PW_ERROR_READ, "BMP: the input could not be read");
    return failure.set(PW_ERROR_TRUNCATED, "BMP: the file ends inside its %s", part);
}

// The information header's first bytes and the facts read from them.
struct InfoHeader {
    uint8_t bytes[kKeptInfo] = {};
    uint32_t consumed = 0;  // its bytes read, masks after it included
    int64_t width = 0, height = 0;
    uint32_t colorsUsed = 0;
    bool alphaMask = false;
};

pw_result readFileHeader(Source& in, Failure& failure, BmpHeader& h) {
    uint8_t bytes[kFileHeaderSize + 4];
    if (!in.copy(bytes, 2) || bytes[0] != 'B' || bytes[1] != 'M') {
        if (in.failed()) return failure.set(PW_ERROR_READ, "BMP: the input could not be read");
        return failure.set(PW_ERROR_FORMAT, "BMP: the file does not begin with \"BM\"");
    }
    if (!in.copy(bytes + 2, sizeof bytes - 2)) return endedInside(in, failure, "file header");
    h.dataOffset = le32At(bytes + 10);
    h.headerSize = le32At(bytes + 14);
    if (h.headerSize < kShortForm || (h.headerSize > kShortForm && h.headerSize < 16))
        return failure.set(PW_ERROR_CORRUPT, "BMP: an information header of %u bytes", h.headerSize);
    return PW_OK;
}

uint32_t maskBytesAfter(uint32_t headerSize, uint32_t compression) {
    if (headerSize < 40 || headerSize >= 52) return 0;
    return compression == kBmpBitfields ? 12 : compression == kBmpAlphaBitfields ? 16 : 0;
}

// Reads the information header (the part the decoder keeps, then past the rest) and
// any masks that follow a 40-byte one.
pw_result readInfoHeader(Source& in, Failure& failure, BmpHeader& h, InfoHeader& info) {
    const uint32_t size = h.headerSize;
    const uint32_t first = std::min<uint32_t>(size, 40);
    if (!in.copy(info.bytes + 4, first - 4)) return endedInside(in, failure, "information header");
    BmpInfoFields fields;
    readBmpInfoFields(info.bytes, first, size, fields);
    info.width = fields.width;
    info.height = fields.height;
    h.bitsPerPixel = fields.bitsPerPixel;
    h.compression = fields.compression;
    info.colorsUsed = fields.colorsUsed;
    const uint32_t maskBytes = maskBytesAfter(size, h.compression);
    const uint32_t kept = maskBytes ? 40 + maskBytes : std::min(size, kKeptInfo);
    if (kept > first && !in.copy(info.bytes + first, kept - first))
        return endedInside(in, failure, maskBytes ? "bitfield masks" : "information header");
    if (size > kept) in.skip(size - kept);
    if (in.ended()) return endedInside(in, failure, "information header");
    info.consumed = std::max(size, kept);
    info.alphaMask = size >= 56 || h.compression == kBmpAlphaBitfields;
    return PW_OK;
}

pw_result checkSize(const InfoHeader& info, const Limits& limits, Failure& failure, BmpHeader& h) {
    if (info.width <= 0) return failure.set(PW_ERROR_CORRUPT, "BMP: a width of %lld pixels",
                                             static_cast<long long>(info.width));
    if (info.height == 0) return failure.set(PW_ERROR_CORRUPT, "BMP: a height of 0 pixels");
    h.width = static_cast<uint32_t>(info.width);
    h.topDown = info.height < 0;
    h.rows = static_cast<uint32_t>(h.topDown ? -info.height : info.height);
    return limits.checkSize("BMP", h.width, h.rows, failure);
}

// The forms of pixel data the decoder takes, and refusals that say why for the rest.
pw_result checkForm(const BmpHeader& h, Failure& failure) {
    const uint32_t c = h.compression;
    const unsigned bits = h.bitsPerPixel;
    if (c == kBmpJpeg || c == kBmpPng) {
        if (h.headerSize == kOs2Form && c == kBmpJpeg)
            return failure.set(PW_ERROR_UNSUPPORTED, "BMP: OS/2 RLE24 compression is not decoded");
        return failure.set(PW_ERROR_UNSUPPORTED, "BMP: the pixel data is a %s stream, not rows of pixels",
                           c == kBmpJpeg ? "JPEG" : "PNG");
    }
    if (c > kBmpAlphaBitfields || (h.headerSize == kOs2Form && c == kBmpBitfields))
        return failure.set(PW_ERROR_UNSUPPORTED, "BMP: compression %u is not one the core decodes", c);
    if (!bmpDepthExists(bits))
        return failure.set(PW_ERROR_CORRUPT, "BMP: a depth of %u bits a pixel", bits);
    if (bits == 2) return failure.set(PW_ERROR_UNSUPPORTED, "BMP: 2 bits a pixel is not decoded");
    const bool rleFits = (c == kBmpRle8 && bits == 8) || (c == kBmpRle4 && bits == 4);
    const bool fieldsFit = (c == kBmpBitfields || c == kBmpAlphaBitfields) && (bits == 16 || bits == 32);
    if (c != kBmpPlain && !rleFits && !fieldsFit)
        return failure.set(PW_ERROR_CORRUPT, "BMP: compression %u does not go with %u bits a pixel", c, bits);
    if (h.dataOffset < kFileHeaderSize + h.headerSize)
        return failure.set(PW_ERROR_CORRUPT, "BMP: the pixel data offset %llu lies inside the headers",
                           (unsigned long long)h.dataOffset);
    return PW_OK;
}

const char* const kChannelNames[] = {"red", "green", "blue"};

// The channels of a true-colour file, from its masks.
pw_result readChannels(const InfoHeader& info, Failure& failure, BmpHeader& h) {
    uint32_t masks[4];
    bmpMasks(h.bitsPerPixel, h.compression, info.alphaMask, info.bytes + 40, masks);
    return bmpChannels(masks, h.bitsPerPixel, failure, h.channels);
}

// The colour table lies between the headers and the pixel data: as many entries as the
// header counts (all the depth can index when it says 0 or more than that), as far as
// that space holds them. OS/2 short-form entries are 3 bytes, the others 4.
pw_result readColorTable(Source& in, const InfoHeader& info, Failure& failure, BmpHeader& h) {
    const uint32_t entrySize = h.headerSize == kShortForm ? 3 : 4;
    const uint64_t start = kFileHeaderSize + info.consumed;
    const uint64_t room = h.dataOffset > start ? (h.dataOffset - start) / entrySize : 0;
    const uint32_t reach = 1u << h.bitsPerPixel;
    const uint32_t declared = info.colorsUsed != 0 && info.colorsUsed < reach ? info.colorsUsed : reach;
    h.paletteCount = static_cast<uint32_t>(std::min<uint64_t>(room, declared));
    uint8_t bytes[256 * 4];
    if (!in.copy(bytes, size_t{h.paletteCount} * entrySize)) return endedInside(in, failure, "colour table");
    for (uint32_t k = 0; k < h.paletteCount; ++k) h.palette[k] = bmpTableColor(bytes + k * entrySize);
    return PW_OK;
}

}  // namespace

bool readBmpInfoFields(const uint8_t* b, size_t count, uint32_t size, BmpInfoFields& f) {
    f = BmpInfoFields{};
    if (size == kShortForm) {
        if (count < 12) return false;
        f.width = le16At(b + 4);
        f.height = le16At(b + 6);
        f.bitsPerPixel = le16At(b + 10);
        return true;
    }
    if (count < 16) return false;
    f.width = static_cast<int32_t>(le32At(b + 4));
    f.height = static_cast<int32_t>(le32At(b + 8));
    f.bitsPerPixel = le16At(b + 14);
    // The 16-byte form of the long header ends before the compression field.
    if (size >= 20) {
        if (count < 20) return false;
        f.compression = le32At(b + 16);
    }
    if (size >= 36 && count >= 36) f.colorsUsed = le32At(b + 32);
    return true;
}

void bmpMasks(uint16_t bits, uint32_t compression, bool alphaMask, const uint8_t* maskBytes, uint32_t masks[4]) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0;
    if (bits == 16) masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
    if (compression == kBmpBitfields || compression == kBmpAlphaBitfields)
        for (int k = 0; k < 4; ++k) masks[k] = k < 3 || alphaMask ? le32At(maskBytes + 4 * k) : 0;
}

pw_result bmpChannels(const uint32_t masks[4], uint16_t bits, Failure& failure, BmpField channels[3]) {
    const uint32_t pixel = bits >= 32 ? ~0u : (1u << bits) - 1;
    uint32_t seen = 0;
    for (int k = 0; k < 4; ++k) {
        if ((masks[k] & ~pixel) || (masks[k] & seen))
            return failure.set(PW_ERROR_CORRUPT, "BMP: the bitfield mask 0x%08X overlaps another or leaves the pixel",
                               masks[k]);
        seen |= masks[k];
    }
    for (int k = 0; k < 3; ++k) {
        const uint32_t mask = masks[k];
        if (mask == 0) return failure.set(PW_ERROR_CORRUPT, "BMP: the %s mask is 0", kChannelNames[k]);
        const int shift = std::countr_zero(mask), width = std::popcount(mask);
        if ((mask >> shift) != (width == 32 ? ~0u : (1u << width) - 1))
            return failure.set(PW_ERROR_UNSUPPORTED, "BMP: the %s mask 0x%08X is not one run of bits",
                               kChannelNames[k], mask);
        const int kept = std::min(width, 8);  // a wider channel keeps its top 8 bits
        channels[k] = {static_cast<uint8_t>(shift + width - kept), static_cast<uint8_t>(kept)};
    }
    return PW_OK;
}

pw_result readBmpHeader(Source& in, const Limits& limits, Failure& failure, BmpHeader& header) {
    header = BmpHeader{};
    InfoHeader info;
    pw_result result = readFileHeader(in, failure, header);
    if (result == PW_OK) result = readInfoHeader(in, failure, header, info);
    if (result == PW_OK) result = checkForm(header, failure);
    if (result == PW_OK) result = checkSize(info, limits, failure, header);
    if (result != PW_OK) return result;
    return header.indexed() ? readColorTable(in, info, failure, header) : readChannels(info, failure, header);
}

}  // namespace pwcore
