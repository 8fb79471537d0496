// SPDX-License-Identifier: MIT
// Writing a PNG through libpng: an indexed image as the kit writes one (its own indices
// at the fewest bits that hold the highest one used, a PLTE of that many entries, the
// image's colours, black past them; png_indexed_layout.h), an RGB image as 8-bit true
// colour with libpng's own filters and compression. The file is written when the
// picture is added; the writer commits or drops it when it finishes.
#include <cstddef>
#include <cstdint>
#include <new>

#include "codec/codecs.h"
#include "png/png_indexed_layout.h"
#include "png/png_io.h"

namespace pwcore {

namespace {

// libpng leaves steps by longjmp: they may hold nothing that needs a destructor.
template <typename Steps>
bool guardedWrite(png_structp png, Steps&& steps) {
    if (setjmp(png_jmpbuf(png))) return false;
    steps();
    return true;
}

void toSink(png_structp png, png_bytep bytes, size_t count) {
    if (!static_cast<Sink*>(png_get_io_ptr(png))->write(bytes, count)) png_error(png, "writing failed");
}

void countBytes(png_structp png, png_bytep, size_t count) { *static_cast<size_t*>(png_get_io_ptr(png)) += count; }

// A sample of the rows written one way, only counted: its bytes, SIZE_MAX on failure.
size_t sampleSize(const IndexedPngLayout& layout, const png_color* plte, const pw_image& image,
                  const PngRowPlan& sample, const PngCompression& how) {
    size_t bytes = 0;
    PngWriting writing;
    if (!writing.open(countBytes, &bytes)) return SIZE_MAX;
    const bool written = guardedWrite(writing.png(), [&] {
        writeIndexedPng(writing.png(), writing.info(), layout, plte, sample, how,
                        [&image](uint32_t y) { return imageRow(image, y); });
    });
    return written ? bytes : SIZE_MAX;
}

pw_result failedWrite(EncodeContext& ctx, const PngWriting& writing) {
    if (ctx.out.failed()) return ctx.failure.set(PW_ERROR_WRITE, "PNG: writing failed");
    return notePngFailure(writing.messages(), PW_ERROR_MEMORY, "", ctx.failure);
}

pw_result writeIndexed(EncodeContext& ctx, const pw_image& image) {
    const IndexedPngLayout layout = indexedPngLayout(image.width, image.height, highestIndex(image));
    png_color plte[256] = {};
    for (uint32_t i = 0; i < layout.entries && i < image.paletteCount; ++i)
        plte[i] = {image.palette[i].red, image.palette[i].green, image.palette[i].blue};
    const PngCompression& how = choosePngCompression(
        layout, [&](const PngRowPlan& sample, const PngCompression& way) {
            return sampleSize(layout, plte, image, sample, way);
        });
    PngWriting writing;
    if (!writing.open(toSink, &ctx.out)) return ctx.failure.set(PW_ERROR_MEMORY, "PNG: no memory for libpng");
    const bool written = guardedWrite(writing.png(), [&] {
        writeIndexedPng(writing.png(), writing.info(), layout, plte, everyPngRow(image.height), how,
                        [&image](uint32_t y) { return imageRow(image, y); });
    });
    return written ? PW_OK : failedWrite(ctx, writing);
}

void writeRgbRows(png_structp png, png_infop info, const pw_image& image) {
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_buffer_size(png, 65536);
    png_write_info(png, info);
    for (uint32_t y = 0; y < image.height; ++y) png_write_row(png, imageRow(image, y));
    png_write_end(png, nullptr);
}

pw_result writeRgb(EncodeContext& ctx, const pw_image& image) {
    PngWriting writing;
    if (!writing.open(toSink, &ctx.out)) return ctx.failure.set(PW_ERROR_MEMORY, "PNG: no memory for libpng");
    const bool written = guardedWrite(writing.png(), [&] { writeRgbRows(writing.png(), writing.info(), image); });
    return written ? PW_OK : failedWrite(ctx, writing);
}

class PngEncoder final : public Encoder {
public:
    pw_result add(EncodeContext& ctx, const pw_image& image, uint32_t) override {
        if (added_) return ctx.failure.set(PW_ERROR_STATE, "PNG: a PNG holds one picture");
        added_ = true;
        if (image.width > PNG_UINT_31_MAX || image.height > PNG_UINT_31_MAX)
            return ctx.failure.set(PW_ERROR_SIZE, "PNG: %u x %u pixels is more than a PNG holds", image.width,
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
