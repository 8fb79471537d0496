// SPDX-License-Identifier: MIT
// The BMP decoder: one picture, of indices with the file's own colour table (1, 4 and
// 8 bits, plain or run-length) or of RGB (16, 24 and 32 bits).
#include <cstring>
#include <vector>

#include "bmp_header.h"
#include "bmp_rle.h"
#include "bmp_rows.h"
#include "codec/codecs.h"

namespace pwcore {
namespace {

class BmpDecoder final : public Decoder {
public:
    pw_result readHeader(DecodeContext& ctx, pw_info& info) override {
        done_ = false;
        const pw_result result = readBmpHeader(ctx.in, ctx.limits, ctx.failure, header_);
        if (result != PW_OK) return result;
        info.format = PW_FORMAT_BMP;
        info.width = header_.width;
        info.height = header_.rows;
        info.bits_per_pixel = header_.bitsPerPixel;
        info.pixels = kind();
        info.colors = header_.indexed() ? header_.paletteCount : 0;
        info.frames = 1;
        info.delay_ms = 0;
        return PW_OK;
    }

    pw_result nextFrame(DecodeContext& ctx, pw_image& image, uint32_t& delayMs) override {
        if (done_) return PW_END;
        done_ = true;
        delayMs = 0;
        if (image.kind != kind() || image.width != header_.width || image.height != header_.rows)
            return ctx.failure.set(PW_ERROR_STATE, "BMP: the image is not of the file's size and kind");
        takeTable(image);
        if (!ctx.in.seek(header_.dataOffset)) {
            for (uint32_t y = 0; y < image.height; ++y) std::memset(imageRow(image, y), 0, rowBytes(image));
            if (ctx.in.failed()) return ctx.failure.set(PW_ERROR_READ, "BMP: the input could not be read");
            return ctx.failure.set(PW_ERROR_TRUNCATED, "BMP: the pixel data at offset %llu cannot be reached",
                                   static_cast<unsigned long long>(header_.dataOffset));
        }
        if (header_.runLength()) return decodeBmpRle(ctx.in, header_, image, ctx.failure);
        row_.resize(static_cast<size_t>(header_.paddedRow()));
        return decodeBmpRows(ctx.in, header_, image, row_.data(), ctx.failure);
    }

private:
    pw_pixels kind() const { return header_.indexed() ? PW_PIXELS_INDEXED : PW_PIXELS_RGB; }

    // An indexed image gets the file's table. The pixels need no clearing first: the
    // decoders write every one, those the data never reaches as 0 (the file's colour 0,
    // or black), whatever the caller's image held.
    void takeTable(pw_image& image) const {
        if (!header_.indexed()) return;
        image.paletteCount = header_.paletteCount;
        std::memcpy(image.palette, header_.palette, sizeof image.palette);
    }

    BmpHeader header_;
    std::vector<uint8_t> row_;
    bool done_ = false;
};

}  // namespace

bool isBmp(const uint8_t* head, size_t count) { return count >= 2 && head[0] == 'B' && head[1] == 'M'; }

std::unique_ptr<Decoder> makeBmpDecoder() { return std::make_unique<BmpDecoder>(); }

}  // namespace pwcore
