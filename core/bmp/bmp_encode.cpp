// SPDX-License-Identifier: MIT
// The BMP encoder: an indexed picture as an uncompressed file of 1, 4 or 8 bits (the
// fewest that hold both its palette and every index it uses; the colour table is the
// palette's entries, no more), an RGB picture as 24 bits. Rows lie bottom row first,
// padded with zeros to a multiple of 4 bytes. The kit's exact writer lays its files out
// the same way, byte for byte.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codec/codecs.h"

namespace pwcore {
namespace {

constexpr uint32_t kHeadersSize = 54;  // the file header and a 40-byte information header
constexpr uint32_t kInfoHeaderSize = 40;

struct BmpLayout {
    uint16_t bits = 24;
    uint32_t entries = 0;  // of the colour table
    uint64_t rowBytes = 0;
    uint64_t padded = 0;
    uint64_t fileSize = 0;
};

BmpLayout layoutOf(const pw_image& image) {
    BmpLayout l;
    if (image.kind == PW_PIXELS_INDEXED) {
        const uint32_t values = std::max<uint32_t>(image.paletteCount, highestIndex(image) + 1u);
        l.bits = values <= 2 ? 1 : values <= 16 ? 4 : 8;
        l.entries = image.paletteCount;
    }
    l.rowBytes = (uint64_t{image.width} * l.bits + 7) / 8;
    l.padded = (l.rowBytes + 3) & ~uint64_t{3};
    l.fileSize = kHeadersSize + uint64_t{l.entries} * 4 + l.padded * image.height;
    return l;
}

pw_result checkWritable(const pw_image& image, const BmpLayout& l, Failure& failure) {
    if (image.kind == PW_PIXELS_INDEXED && image.paletteCount == 0)
        return failure.set(PW_ERROR_COLORS, "BMP: an indexed picture needs a palette");
    if (image.width == 0 || image.height == 0 || image.width > INT32_MAX || image.height > INT32_MAX ||
        l.fileSize > UINT32_MAX)
        return failure.set(PW_ERROR_SIZE,
                           "BMP: a file cannot hold a %u x %u picture of %u bits a pixel (1 to 2147483647 a side, "
                           "4 GiB a file)",
                           image.width, image.height, l.bits);
    return PW_OK;
}

void writeHeaders(Sink& out, const pw_image& image, const BmpLayout& l) {
    const auto imageBytes = static_cast<uint32_t>(l.padded * image.height);
    out.byte('B');
    out.byte('M');
    out.le32(static_cast<uint32_t>(l.fileSize));
    out.le32(0);  // two reserved words
    out.le32(kHeadersSize + l.entries * 4);
    out.le32(kInfoHeaderSize);
    out.le32(image.width);
    out.le32(image.height);  // positive: rows bottom-up
    out.le16(1);             // planes
    out.le16(l.bits);
    out.le32(0);  // no compression
    out.le32(imageBytes);
    out.le32(0);  // resolutions
    out.le32(0);
    // Colours used: 0 says the whole table of the depth.
    out.le32(l.entries == (1u << l.bits) ? 0 : l.entries);
    out.le32(0);  // important colours
}

void writeTable(Sink& out, const pw_image& image, const BmpLayout& l) {
    for (uint32_t k = 0; k < l.entries; ++k) {
        const pw_color& c = image.palette[k];
        const uint8_t entry[4] = {c.blue, c.green, c.red, 0};
        out.write(entry, sizeof entry);
    }
}

// One image row as stored; to holds the padded row, already zero.
void packRow(const uint8_t* in, uint32_t width, uint16_t bits, uint8_t* to) {
    switch (bits) {
    case 1:
        for (uint32_t x = 0; x < width; ++x) to[x >> 3] |= static_cast<uint8_t>((in[x] & 1) << (7 - (x & 7)));
        break;
    case 4:
        for (uint32_t x = 0; x < width; ++x) to[x >> 1] |= static_cast<uint8_t>((in[x] & 15) << ((x & 1) ? 0 : 4));
        break;
    case 8: std::memcpy(to, in, width); break;
    default:
        for (uint32_t x = 0; x < width; ++x, in += 3, to += 3) {
            to[0] = in[2];
            to[1] = in[1];
            to[2] = in[0];
        }
    }
}

void writeRows(Sink& out, const pw_image& image, const BmpLayout& l) {
    std::vector<uint8_t> row(static_cast<size_t>(l.padded));
    for (uint32_t k = 0; k < image.height; ++k) {
        std::fill(row.begin(), row.end(), 0);
        packRow(imageRow(image, image.height - 1 - k), image.width, l.bits, row.data());
        out.write(row.data(), row.size());
    }
}

class BmpEncoder final : public Encoder {
public:
    pw_result add(EncodeContext& ctx, const pw_image& image, uint32_t) override {
        if (added_) return ctx.failure.set(PW_ERROR_STATE, "BMP: a file holds one picture");
        const BmpLayout layout = layoutOf(image);
        const pw_result result = checkWritable(image, layout, ctx.failure);
        if (result != PW_OK) return result;
        added_ = true;
        writeHeaders(ctx.out, image, layout);
        writeTable(ctx.out, image, layout);
        writeRows(ctx.out, image, layout);
        return ctx.out.failed() ? ctx.failure.set(PW_ERROR_WRITE, "BMP: writing failed") : PW_OK;
    }

    pw_result finish(EncodeContext& ctx) override {
        if (!added_) return ctx.failure.set(PW_ERROR_STATE, "BMP: no picture was added");
        if (ctx.progress.active() && !ctx.progress.report(1, 1))
            return ctx.failure.set(PW_ERROR_CANCELLED, "BMP: cancelled");
        return ctx.out.failed() ? ctx.failure.set(PW_ERROR_WRITE, "BMP: writing failed") : PW_OK;
    }

private:
    bool added_ = false;
};

}  // namespace

std::unique_ptr<Encoder> makeBmpEncoder() { return std::make_unique<BmpEncoder>(); }

}  // namespace pwcore
