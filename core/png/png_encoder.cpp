// SPDX-License-Identifier: MIT
// Writing a PNG: an indexed image as the kit writes one (its own indices at the fewest
// bits that hold the highest one used, a PLTE of that many entries, the image's colours,
// black past them; png_indexed_layout.h), an RGB image as 8-bit true colour; the rows
// filtered and deflated as png_assemble.h chooses, at the writer's effort. The file is
// written when the picture is added; the writer commits or drops it when it finishes.
#include <cstddef>
#include <cstdint>
#include <new>

#include "codec/codecs.h"
#include "png/png_assemble.h"
#include "png/png_indexed_layout.h"

namespace pwcore {

namespace {

bool toSink(void* user, const uint8_t* bytes, size_t count) { return static_cast<Sink*>(user)->write(bytes, count); }

const uint8_t* rowOf(const void* user, uint32_t y) { return imageRow(*static_cast<const pw_image*>(user), y); }

pw_result written(EncodeContext& ctx, PngWritten result) {
    if (result == PngWritten::ok) return PW_OK;
    if (result == PngWritten::writeFailed || ctx.out.failed()) return ctx.failure.set(PW_ERROR_WRITE, "PNG: writing failed");
    return ctx.failure.set(PW_ERROR_MEMORY, "PNG: not enough memory to compress the picture");
}

pw_result writeIndexed(EncodeContext& ctx, const pw_image& image) {
    const IndexedPngLayout layout = indexedPngLayout(image.width, image.height, highestIndex(image));
    uint8_t plte[3 * 256] = {};
    for (uint32_t i = 0; i < layout.entries && i < image.paletteCount; ++i) {
        plte[3 * i] = image.palette[i].red;
        plte[3 * i + 1] = image.palette[i].green;
        plte[3 * i + 2] = image.palette[i].blue;
    }
    const PngPicture picture{image.width, image.height, static_cast<uint8_t>(layout.bits), 3, plte, layout.entries};
    return written(ctx, writePngFile(picture, rowOf, &image, ctx.effort, toSink, &ctx.out));
}

pw_result writeRgb(EncodeContext& ctx, const pw_image& image) {
    const PngPicture picture{image.width, image.height, 8, 2, nullptr, 0};
    return written(ctx, writePngFile(picture, rowOf, &image, ctx.effort, toSink, &ctx.out));
}

class PngEncoder final : public Encoder {
public:
    pw_result add(EncodeContext& ctx, const pw_image& image, uint32_t) override {
        if (added_) return ctx.failure.set(PW_ERROR_STATE, "PNG: a PNG holds one picture");
        added_ = true;
        if (image.width > kPngMostSide || image.height > kPngMostSide)
            return ctx.failure.set(PW_ERROR_SIZE, "PNG: %u x %u pixels is more than a PNG holds", image.width,
                                   image.height);
        if (image.width == 0 || image.height == 0)
            return ctx.failure.set(PW_ERROR_SIZE, "PNG: a PNG holds no picture of %u x %u pixels", image.width,
                                   image.height);
        return image.kind == PW_PIXELS_RGB ? writeRgb(ctx, image) : writeIndexed(ctx, image);
    }
    pw_result finish(EncodeContext& ctx) override {
        if (!added_) return ctx.failure.set(PW_ERROR_STATE, "PNG: no picture was added");
        if (!ctx.progress.report(1, 1)) return ctx.failure.set(PW_ERROR_CANCELLED, "PNG: cancelled");
        return PW_OK;
    }

private:
    bool added_ = false;
};

}  // namespace

std::unique_ptr<Encoder> makePngEncoder() { return std::unique_ptr<Encoder>(new (std::nothrow) PngEncoder); }

}  // namespace pwcore
