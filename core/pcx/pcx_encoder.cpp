// SPDX-License-Identifier: MIT
// The PCX writer: an indexed picture as 8 bits in one plane with its palette block, the
// same bytes as the kit's exact writer; an RGB picture as 8 bits in three planes.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "codec/codecs.h"
#include "pcx/pcx_encode.h"
#include "pcx/pcx_header.h"

namespace pwcore {

namespace {

using namespace pcx;

constexpr uint8_t kVersion = 5;
constexpr uint8_t kBlockMarker = 12;

void put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// The header as the kit writes it, so that both give the same file: the window from
// (0, 0); as resolution and screen size the size of the kit's buffer that would hold the
// picture (its rows a multiple of 4 wide); no header colours and every spare byte 0.
void writeHeader(Sink& out, uint32_t width, uint32_t height, uint8_t planes, uint32_t bytesPerLine) {
    const uint32_t screenWidth = std::min((width + 3) & ~3u, kLargestSide);
    uint8_t h[kHeaderSize] = {};
    h[0] = kManufacturer;
    h[1] = kVersion;
    h[2] = kRunLengthEncoding;
    h[3] = 8;
    put16(h + 8, width - 1);
    put16(h + 10, height - 1);
    put16(h + 12, screenWidth);
    put16(h + 14, height);
    h[65] = planes;
    put16(h + 66, bytesPerLine);
    put16(h + 68, 1);  // the palette is colour
    put16(h + 70, screenWidth);
    put16(h + 72, height);
    out.write(h, sizeof h);
}

class PcxEncoder final : public Encoder {
public:
    pw_result add(EncodeContext& ctx, const pw_image& image, uint32_t delayMs) override;
    pw_result finish(EncodeContext& ctx) override;

private:
    void writePlane(Sink& out);
    void writeRows(Sink& out, const pw_image& image);
    static void writePaletteBlock(Sink& out, const pw_image& image);

    std::vector<uint8_t> plane_;    // one plane of one line, its pad byte 0
    std::vector<uint8_t> encoded_;  // the encoder's room for it
    bool added_ = false;
};

void PcxEncoder::writePlane(Sink& out) {
    const uint8_t* end = encodePcxLine(plane_.data(), static_cast<uint32_t>(plane_.size()), encoded_.data());
    out.write(encoded_.data(), static_cast<size_t>(end - encoded_.data()));
}

// Each plane of each line is encoded on its own, so that no run crosses from one to
// the next.
void PcxEncoder::writeRows(Sink& out, const pw_image& image) {
    for (uint32_t y = 0; y < image.height && !out.failed(); ++y) {
        const uint8_t* row = imageRow(image, y);
        if (image.kind == PW_PIXELS_INDEXED) {
            std::memcpy(plane_.data(), row, image.width);
            writePlane(out);
            continue;
        }
        for (uint32_t c = 0; c < 3; ++c) {
            for (uint32_t x = 0; x < image.width; ++x) plane_[x] = row[3 * x + c];
            writePlane(out);
        }
    }
}

// The image's colours, then black for the entries it does not fill.
void PcxEncoder::writePaletteBlock(Sink& out, const pw_image& image) {
    uint8_t block[1 + 3 * 256] = {kBlockMarker};
    for (uint32_t i = 0; i < std::min<uint32_t>(image.paletteCount, 256); ++i) {
        block[1 + 3 * i] = image.palette[i].red;
        block[2 + 3 * i] = image.palette[i].green;
        block[3 + 3 * i] = image.palette[i].blue;
    }
    out.write(block, sizeof block);
}

pw_result PcxEncoder::add(EncodeContext& ctx, const pw_image& image, uint32_t) {
    if (added_) return ctx.failure.set(PW_ERROR_STATE, "PCX: a file holds one picture");
    added_ = true;
    if (image.width > kLargestSide || image.height > kLargestSide)
        return ctx.failure.set(PW_ERROR_SIZE, "PCX: %u x %u pixels cannot be stored: PCX holds at most %u pixels a side",
                               image.width, image.height, kLargestSide);
    // Lines are kept to an even length, but for a width of 65535, whose 16-bit field
    // cannot hold 65536.
    const uint32_t bytesPerLine = std::min((image.width + 1) & ~1u, kLargestSide);
    plane_.assign(bytesPerLine, 0);
    encoded_.assign(2 * size_t{bytesPerLine} + 8, 0);
    const bool indexed = image.kind == PW_PIXELS_INDEXED;
    writeHeader(ctx.out, image.width, image.height, indexed ? 1 : 3, bytesPerLine);
    writeRows(ctx.out, image);
    if (indexed) writePaletteBlock(ctx.out, image);
    if (ctx.out.failed()) return ctx.failure.set(PW_ERROR_WRITE, "PCX: writing failed");
    return PW_OK;
}

pw_result PcxEncoder::finish(EncodeContext& ctx) {
    if (!added_) return ctx.failure.set(PW_ERROR_STATE, "PCX: no picture was added");
    if (ctx.progress.active() && !ctx.progress.report(1, 1))
        return ctx.failure.set(PW_ERROR_CANCELLED, "PCX: cancelled");
    return PW_OK;
}

}  // namespace

std::unique_ptr<Encoder> makePcxEncoder() { return std::unique_ptr<Encoder>(new (std::nothrow) PcxEncoder); }

}  // namespace pwcore
