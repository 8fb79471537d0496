// SPDX-License-Identifier: MIT
// The PCX reader: the header's facts, then the one picture with the file's own indices
// and colours, or RGB for three planes of 8 bits.
#include <cstring>
#include <vector>

#include "codec/codecs.h"
#include "pcx/pcx_header.h"
#include "pcx/pcx_lines.h"
#include "pcx/pcx_palette.h"
#include "pcx/pcx_unpack.h"

namespace pwcore {

namespace {

using namespace pcx;

class PcxDecoder final : public Decoder {
public:
    pw_result readHeader(DecodeContext& ctx, pw_info& info) override;
    pw_result nextFrame(DecodeContext& ctx, pw_image& image, uint32_t& delayMs) override;

private:
    void setColors(DecodeContext& ctx, pw_image& image, bool whole) const;

    Header header_;
    Shape shape_;
    LineRuns runs_;
    std::vector<uint8_t> line_;  // one decoded scan line, every plane, and room for a run's surplus
    bool given_ = false;         // the picture was decoded
};

uint32_t paletteEntries(const Shape& shape) {
    if (shape.form.layout == Layout::trueColor) return 0;
    return shape.form.pixelBits == 8 ? 256 : 1u << shape.form.pixelBits;
}

pw_result PcxDecoder::readHeader(DecodeContext& ctx, pw_info& info) {
    uint8_t bytes[kHeaderSize];
    const size_t got = ctx.in.read(bytes, sizeof bytes);
    if (ctx.in.failed()) return ctx.failure.set(PW_ERROR_READ, "PCX: the header could not be read");
    if (got < sizeof bytes)
        return ctx.failure.set(PW_ERROR_TRUNCATED, "PCX: the header ends after %zu of %zu bytes", got, sizeof bytes);
    if (bytes[0] != kManufacturer) return ctx.failure.set(PW_ERROR_FORMAT, "PCX: the first byte is not 10");
    header_ = parseHeader(bytes);
    pw_result result = shapeOf(header_, shape_, ctx.failure);
    if (result == PW_OK) result = ctx.limits.checkSize("PCX", shape_.width, shape_.height, ctx.failure);
    if (result != PW_OK) return result;
    info.format = PW_FORMAT_PCX;
    info.width = shape_.width;
    info.height = shape_.height;
    info.bits_per_pixel = uint32_t{header_.bitsPerPixel} * header_.planes;
    info.pixels = shape_.form.layout == Layout::trueColor ? PW_PIXELS_RGB : PW_PIXELS_INDEXED;
    info.colors = paletteEntries(shape_);
    info.frames = 1;
    info.delay_ms = 0;
    line_.assign(size_t{shape_.lineBytes} + kLongestSurplus, 0);
    runs_.start(line_.data(), shape_.lineBytes, shape_.lineBytes);
    given_ = false;
    return PW_OK;
}

// whole: every row was decoded, so the data after them may end with the palette block.
void PcxDecoder::setColors(DecodeContext& ctx, pw_image& image, bool whole) const {
    image.paletteCount = paletteEntries(shape_);
    if (shape_.form.layout == Layout::trueColor) return;
    if (shape_.form.pixelBits < 8) {
        headerColors(header_, image.paletteCount, image.palette);
        return;
    }
    // An 8-bit file without its block has no colours of its own: its values are grey levels.
    if (!whole || header_.version != kBlockVersion || !readPaletteBlock(ctx.in, image.palette))
        greyLevels(image.palette);
}

pw_result PcxDecoder::nextFrame(DecodeContext& ctx, pw_image& image, uint32_t& delayMs) {
    delayMs = 0;
    if (given_) return PW_END;
    given_ = true;
    for (uint32_t y = 0; y < shape_.height; ++y) {
        const bool whole = runs_.decode(ctx.in);
        // A line the data cut short ends in zeros.
        if (!whole) std::memset(line_.data() + runs_.reached(), 0, shape_.lineBytes - runs_.reached());
        unpackColumns(shape_.form, line_.data(), 0, shape_.width, 0, imageRow(image, y));
        if (whole) continue;
        for (uint32_t rest = y + 1; rest < shape_.height; ++rest)
            std::memset(imageRow(image, rest), 0, rowBytes(image));
        setColors(ctx, image, false);
        if (ctx.in.failed()) return ctx.failure.set(PW_ERROR_READ, "PCX: reading failed in row %u", y);
        return ctx.failure.set(PW_ERROR_TRUNCATED, "PCX: the data ends in row %u of %u", y, shape_.height);
    }
    setColors(ctx, image, true);
    if (ctx.in.failed()) return ctx.failure.set(PW_ERROR_READ, "PCX: reading failed after the pixels");
    return PW_OK;
}

}  // namespace

std::unique_ptr<Decoder> makePcxDecoder() { return std::unique_ptr<Decoder>(new (std::nothrow) PcxDecoder); }

}  // namespace pwcore
