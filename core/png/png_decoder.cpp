// SPDX-License-Identifier: MIT
// Reading a PNG through libpng. Indexed files give their own indices and PLTE (tRNS
// left out); grey files of up to 8 bits give their values as indices into a grey ramp
// of as many levels, 16-bit grey its top 8 bits over a ramp of 256; grey with alpha and
// true colour give red, green and blue, alpha dropped and 16 bits cut to their top 8.
// Rows are decoded straight into the image, so an interlaced pass adds its pixels to
// what the passes before it left, and a broken file leaves every row it reached.
#include <cstdio>
#include <cstring>
#include <new>

#include "codec/codecs.h"
#include "png/png_io.h"

namespace pwcore {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Progress is told after each band of this many rows.
constexpr uint32_t kBandRows = 64;

struct PngHeader {
    uint32_t width = 0, height = 0;
    int depth = 0, colorType = 0, channels = 0;
    bool interlaced = false;
    bool indexed() const { return colorType == PNG_COLOR_TYPE_PALETTE; }
    bool grey() const { return colorType == PNG_COLOR_TYPE_GRAY; }
    bool givesIndices() const { return indexed() || grey(); }
};

// Where the rows stand; kept in the decoder, which a longjmp leaves as it was.
struct RowWalk {
    int passes = 1;
    int pass = 0;
    uint32_t row = 0;
};

enum class Rows { done, failed, cancelled };

uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// libpng leaves these by longjmp: nothing in them needs a destructor.
bool readInfo(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

bool startRows(png_structp png, png_infop info, int& passes) {
    if (setjmp(png_jmpbuf(png))) return false;
    passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

Rows readRows(png_structp png, pw_image& image, RowWalk& walk, Progress& progress) {
    if (setjmp(png_jmpbuf(png))) return Rows::failed;
    const uint64_t total = uint64_t{image.height} * static_cast<uint32_t>(walk.passes);
    for (walk.pass = 0; walk.pass < walk.passes; ++walk.pass) {
        for (walk.row = 0; walk.row < image.height; ++walk.row) {
            png_read_row(png, imageRow(image, walk.row), nullptr);
            const uint32_t done = walk.row + 1;
            if ((done % kBandRows == 0 || done == image.height) &&
                !progress.report(uint64_t{image.height} * static_cast<uint32_t>(walk.pass) + done, total))
                return Rows::cancelled;
        }
    }
    return Rows::done;
}

// One byte a pixel for indices and grey, three for colour: 16 bits cut to their top 8
// (as Pillow reads them), grey spread to red, green and blue, and alpha dropped.
void askForImageForm(png_structp png, const PngHeader& h) {
    if (h.depth < 8) png_set_packing(png);
    if (h.depth == 16) png_set_strip_16(png);
    if (h.givesIndices()) return;
    png_set_strip_alpha(png);
    if ((h.colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
}

// Grey of depth bits as indices: 2^depth levels from black to white (256 for 16 bits),
// exact since 255 divides by 1, 3, 15 and 255.
void setGreyRamp(pw_image& image, int depth) {
    const uint32_t levels = 1u << (depth < 8 ? depth : 8);
    for (uint32_t i = 0; i < levels; ++i) {
        const auto v = static_cast<uint8_t>(i * 255 / (levels - 1));
        image.palette[i] = {v, v, v};
    }
    image.paletteCount = levels;
}

void setFilePalette(png_structp png, png_infop info, pw_image& image) {
    png_colorp plte = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &plte, &entries) == 0 || entries < 0) entries = 0;
    if (entries > 256) entries = 256;
    for (int i = 0; i < entries; ++i) image.palette[i] = {plte[i].red, plte[i].green, plte[i].blue};
    image.paletteCount = static_cast<uint32_t>(entries);
}

// info.colors: the PLTE's entries, or for grey the levels of the ramp it is given.
uint32_t paletteSize(png_structp png, png_infop info, const PngHeader& h) {
    if (h.grey()) return 1u << (h.depth < 8 ? h.depth : 8);
    png_colorp plte = nullptr;
    int entries = 0;
    if (!h.indexed() || png_get_PLTE(png, info, &plte, &entries) == 0 || entries < 0) return 0;
    return entries > 256 ? 256 : static_cast<uint32_t>(entries);
}

}  // namespace

bool isPng(const uint8_t* head, size_t count) {
    return count >= sizeof kSignature && std::memcmp(head, kSignature, sizeof kSignature) == 0;
}

class PngDecoder final : public Decoder {
public:
    pw_result readHeader(DecodeContext& ctx, pw_info& info) override;
    pw_result nextFrame(DecodeContext& ctx, pw_image& image, uint32_t& delayMs) override;

private:
    pw_result refuseLargeHeader(DecodeContext& ctx);
    pw_result failedHeader(DecodeContext& ctx);
    pw_result failedRows(DecodeContext& ctx, Rows rows, const pw_image& image);
    void learnHeader(pw_info& info);

    PngReading reading_;
    PngHeader header_;
    RowWalk walk_;
    bool frameTaken_ = false;
};

// The size in IHDR is checked against the limits before libpng reads anything, so that
// a header over them is refused as such, with the limit named; libpng's own checks of
// the size and the chunk follow.
pw_result PngDecoder::refuseLargeHeader(DecodeContext& ctx) {
    const size_t got = ctx.in.peek(24);
    const uint8_t* head = ctx.in.current();
    if (got < 24 || std::memcmp(head + 12, "IHDR", 4) != 0) return PW_OK;
    const uint32_t width = be32(head + 16), height = be32(head + 20);
    if (width == 0 || height == 0 || width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX) return PW_OK;
    return ctx.limits.checkSize("PNG", width, height, ctx.failure);
}

pw_result PngDecoder::failedHeader(DecodeContext& ctx) {
    const PngMessages& m = reading_.messages();
    const pw_result code = m.inputFailed ? PW_ERROR_READ : m.inputEnded ? PW_ERROR_TRUNCATED : PW_ERROR_CORRUPT;
    return notePngFailure(m, code, " in the header", ctx.failure);
}

void PngDecoder::learnHeader(pw_info& info) {
    png_structp png = reading_.png();
    png_infop pngInfo = reading_.info();
    png_uint_32 width = 0, height = 0;
    int interlace = 0;
    png_get_IHDR(png, pngInfo, &width, &height, &header_.depth, &header_.colorType, &interlace, nullptr, nullptr);
    header_.width = width;
    header_.height = height;
    header_.interlaced = interlace != PNG_INTERLACE_NONE;
    header_.channels = png_get_channels(png, pngInfo);
    info.width = width;
    info.height = height;
    info.bits_per_pixel = static_cast<uint32_t>(header_.depth * header_.channels);
    info.pixels = header_.givesIndices() ? PW_PIXELS_INDEXED : PW_PIXELS_RGB;
    info.colors = paletteSize(png, pngInfo, header_);
    info.frames = 1;
    info.delay_ms = 0;
}

pw_result PngDecoder::readHeader(DecodeContext& ctx, pw_info& info) {
    frameTaken_ = false;
    header_ = PngHeader{};
    reading_.close();
    const pw_result size = refuseLargeHeader(ctx);
    if (size != PW_OK) return size;
    if (!reading_.open(ctx.in, ctx.limits)) return ctx.failure.set(PW_ERROR_MEMORY, "PNG: no memory for libpng");
    if (!readInfo(reading_.png(), reading_.info())) return failedHeader(ctx);
    learnHeader(info);
    return ctx.limits.checkSize("PNG", header_.width, header_.height, ctx.failure);
}

pw_result PngDecoder::failedRows(DecodeContext& ctx, Rows rows, const pw_image& image) {
    char where[64];
    if (walk_.passes > 1)
        std::snprintf(where, sizeof where, " at row %u of %u in pass %d of %d", walk_.row, image.height,
                      walk_.pass + 1, walk_.passes);
    else
        std::snprintf(where, sizeof where, " at row %u of %u", walk_.row, image.height);
    if (rows == Rows::cancelled) return ctx.failure.set(PW_ERROR_CANCELLED, "PNG: cancelled%s", where);
    const PngMessages& m = reading_.messages();
    const pw_result code = m.inputFailed ? PW_ERROR_READ : m.inputEnded ? PW_ERROR_TRUNCATED : PW_ERROR_CORRUPT;
    return notePngFailure(m, code, where, ctx.failure);
}

pw_result PngDecoder::nextFrame(DecodeContext& ctx, pw_image& image, uint32_t& delayMs) {
    if (frameTaken_) return PW_END;
    frameTaken_ = true;
    delayMs = 0;
    if (!reading_.png()) return ctx.failure.set(PW_ERROR_STATE, "PNG: no header was read");
    png_structp png = reading_.png();
    if (header_.grey()) setGreyRamp(image, header_.depth);
    if (header_.indexed()) setFilePalette(png, reading_.info(), image);
    askForImageForm(png, header_);
    walk_ = RowWalk{};
    if (!startRows(png, reading_.info(), walk_.passes)) return failedRows(ctx, Rows::failed, image);
    // The rows go straight into the image: libpng's row must be the image's.
    if (png_get_rowbytes(png, reading_.info()) != rowBytes(image))
        return ctx.failure.set(PW_ERROR_UNSUPPORTED, "PNG: rows of %zu bytes do not fit the picture's %zu",
                               static_cast<size_t>(png_get_rowbytes(png, reading_.info())), rowBytes(image));
    const Rows rows = readRows(png, image, walk_, ctx.progress);
    return rows == Rows::done ? PW_OK : failedRows(ctx, rows, image);
}

std::unique_ptr<Decoder> makePngDecoder() { return std::unique_ptr<Decoder>(new (std::nothrow) PngDecoder); }

}  // namespace pwcore
