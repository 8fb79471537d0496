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
#include "png/png_header.h"
#include "png/png_rows.h"
#include "png/png_tail.h"

namespace pwcore {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Progress is told after each band of this many rows.
constexpr uint32_t kBandRows = 64;

uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// Every row straight into the image, progress told after each band of a pass.
PngRows readRows(const PngReading& reading, pw_image& image, PngRowWalk& walk, Progress& progress) {
    const uint32_t height = image.height;
    const uint64_t total = uint64_t{height} * static_cast<uint32_t>(walk.passes);
    return readPngRows(
        reading, height, PngRowRange{0, height}, walk, [&image](uint32_t y, bool) { return imageRow(image, y); },
        [&](uint32_t y, bool) {
            const uint32_t done = y + 1;
            return (done % kBandRows != 0 && done != height) ||
                   progress.report(uint64_t{height} * static_cast<uint32_t>(walk.pass) + done, total);
        });
}

// One byte a pixel for indices and grey, three for colour.
void askForImageForm(png_structp png, const PngHeader& h) {
    if (h.givesIndices())
        askForPngValues(png, h);
    else
        askForPngRgb(png);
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

// info.colors: the PLTE's entries, or for grey the levels of the ramp it is given.
uint32_t paletteSize(const PngReading& reading, const PngHeader& h) {
    if (h.grey()) return 1u << (h.depth < 8 ? h.depth : 8);
    pw_color plte[256];
    return h.indexed() ? readPngPlte(reading, plte) : 0;
}

// The rows libpng decodes in all: each pass's rows, of the passes that have columns.
uint64_t decodedRows(const PngHeader& h) {
    if (!h.interlaced) return h.height;
    uint64_t rows = 0;
    for (int pass = 0; pass < 7; ++pass)
        if (PNG_PASS_COLS(h.width, pass) != 0) rows += PNG_PASS_ROWS(h.height, pass);
    return rows;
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
    pw_result failed(DecodeContext& ctx, const char* where);
    pw_result failed(DecodeContext& ctx, const PngMessages& m, const char* where);
    pw_result readTail(DecodeContext& ctx, const pw_image& image);
    pw_result failedRows(DecodeContext& ctx, PngRows rows, const pw_image& image);
    void learnHeader(pw_info& info);
    void setPalette(pw_image& image);

    PngReading reading_;
    PngHeader header_;
    PngRowWalk walk_;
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

// libpng gave up: the input failing, the data ending, or the data breaking the rules.
pw_result PngDecoder::failed(DecodeContext& ctx, const char* where) { return failed(ctx, reading_.messages(), where); }

pw_result PngDecoder::failed(DecodeContext& ctx, const PngMessages& m, const char* where) {
    const pw_result code = m.inputFailed ? PW_ERROR_READ : m.inputEnded ? PW_ERROR_TRUNCATED : PW_ERROR_CORRUPT;
    return notePngFailure(m, code, where, ctx.failure);
}

void PngDecoder::learnHeader(pw_info& info) {
    info.width = header_.width;
    info.height = header_.height;
    info.bits_per_pixel = static_cast<uint32_t>(header_.depth * header_.channels);
    info.pixels = header_.givesIndices() ? PW_PIXELS_INDEXED : PW_PIXELS_RGB;
    info.colors = paletteSize(reading_, header_);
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
    if (!readPngHeader(reading_, header_)) return failed(ctx, " in the header");
    learnHeader(info);
    return ctx.limits.checkSize("PNG", header_.width, header_.height, ctx.failure);
}

pw_result PngDecoder::failedRows(DecodeContext& ctx, PngRows rows, const pw_image& image) {
    char where[64];
    if (walk_.passes > 1)
        std::snprintf(where, sizeof where, " at row %u of %u in pass %d of %d", walk_.row, image.height,
                      walk_.pass + 1, walk_.passes);
    else
        std::snprintf(where, sizeof where, " at row %u of %u", walk_.row, image.height);
    if (rows == PngRows::stopped) return ctx.failure.set(PW_ERROR_CANCELLED, "PNG: cancelled%s", where);
    return failed(ctx, where);
}

void PngDecoder::setPalette(pw_image& image) {
    if (header_.grey()) setGreyRamp(image, header_.depth);
    if (header_.indexed()) image.paletteCount = readPngPlte(reading_, image.palette);
}

// The chunks after the rows (png_tail.h), with the progress the stopped last row did not
// tell.
pw_result PngDecoder::readTail(DecodeContext& ctx, const pw_image& image) {
    const uint64_t total = uint64_t{image.height} * static_cast<uint32_t>(walk_.passes);
    if (reading_.stoppedAfterRows() && !ctx.progress.report(total, total))
        return ctx.failure.set(PW_ERROR_CANCELLED, "PNG: cancelled after the last row");
    PngMessages tail;
    if (readPngTail(ctx.in, reading_.imageDataLeft(), header_, ctx.limits, tail)) return PW_OK;
    return failed(ctx, tail, " after the last row");
}

// The chunks after the rows are read too: the picture is whole by then, and stays in
// the image whatever they hold, but the data ending before IEND, or a damaged chunk
// that libpng will not pass over, fails the read as libpng fails it.
pw_result PngDecoder::nextFrame(DecodeContext& ctx, pw_image& image, uint32_t& delayMs) {
    if (frameTaken_) return PW_END;
    frameTaken_ = true;
    delayMs = 0;
    if (!reading_.png()) return ctx.failure.set(PW_ERROR_STATE, "PNG: no header was read");
    png_structp png = reading_.png();
    setPalette(image);
    askForImageForm(png, header_);
    reading_.stopAfterRows(decodedRows(header_));
    walk_ = PngRowWalk{};
    if (!startPngRows(reading_, walk_)) return failedRows(ctx, PngRows::failed, image);
    // The rows go straight into the image: libpng's row must be the image's.
    if (png_get_rowbytes(png, reading_.info()) != rowBytes(image))
        return ctx.failure.set(PW_ERROR_UNSUPPORTED, "PNG: rows of %zu bytes do not fit the picture's %zu",
                               static_cast<size_t>(png_get_rowbytes(png, reading_.info())), rowBytes(image));
    const PngRows rows = readRows(reading_, image, walk_, ctx.progress);
    if (rows != PngRows::done && !reading_.stoppedAfterRows()) return failedRows(ctx, rows, image);
    return readTail(ctx, image);
}

std::unique_ptr<Decoder> makePngDecoder() { return std::unique_ptr<Decoder>(new (std::nothrow) PngDecoder); }

}  // namespace pwcore
