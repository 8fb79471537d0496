// SPDX-License-Identifier: MIT
#include "gif/gif_decoder.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace pwcore {
namespace {

uint32_t rgbOf(const GifColorType& c) { return uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue; }

// Viewers show a delay of 0 as a tenth of a second, and so does the kit.
uint32_t delayMsOf(int hundredths) { return hundredths > 0 ? static_cast<uint32_t>(hundredths) * 10 : 100; }

// The image data of the image just described, passed over undecoded.
bool skipImageData(GifFileType* gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
    while (block)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

}  // namespace

pw_result GifDecoder::readHeader(DecodeContext& ctx, pw_info& info) {
    gif_.reset();
    kept_.clear();
    usesCopy_ = !ctx.in.canRewind();
    input_ = GifInput{&ctx.in, usesCopy_ ? &kept_ : nullptr, ctx.limits.maxMemory, false};
    GifFile gif = openGif(input_, ctx.failure);
    if (!gif) return ctx.failure.code();
    pw_result result = checkScreen(ctx, gif.get());
    if (result == PW_OK) result = scanRecords(ctx, gif.get());
    if (result != PW_OK) return result;
    const ColorMapObject* map = gif->SColorMap;
    background_ = map && gif->SBackGroundColor < map->ColorCount ? rgbOf(map->Colors[gif->SBackGroundColor]) : 0;
    info.width = width_;
    info.height = height_;
    info.bits_per_pixel = map ? static_cast<uint32_t>(map->BitsPerPixel) : 8;
    info.pixels = PW_PIXELS_INDEXED;
    info.colors = map ? static_cast<uint32_t>(map->ColorCount) : 0;
    info.frames = frames_;
    info.delay_ms = delayMsOf(firstDelay_);
    info.speed = info.delay_ms / 10;  // in the hundredths the file counts, 0 shown as 10
    info.ticks_per_second = 100;
    gif.reset();
    return startFrames(ctx);
}

pw_result GifDecoder::checkScreen(DecodeContext& ctx, const GifFileType* gif) {
    if (gif->SWidth < 1 || gif->SHeight < 1)
        return ctx.failure.set(PW_ERROR_CORRUPT, "GIF: the screen is %d x %d pixels", gif->SWidth, gif->SHeight);
    width_ = static_cast<uint32_t>(gif->SWidth);
    height_ = static_cast<uint32_t>(gif->SHeight);
    const pw_result result = ctx.limits.checkSize("GIF", width_, height_, ctx.failure);
    if (result != PW_OK) return result;
    // The screen, its copy for frames that put it back, and one frame's indices.
    return ctx.limits.checkMemory("GIF", uint64_t{width_} * height_ * 9, ctx.failure);
}

// Counts the frames, checking each one's place and table, and notes the first delay.
pw_result GifDecoder::scanRecords(DecodeContext& ctx, GifFileType* gif) {
    GraphicsControlBlock control = kNoGifControl;
    frames_ = 0;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return scanStopped(ctx, gif);
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE && !readGifExtension(gif, control)) return scanStopped(ctx, gif);
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return scanStopped(ctx, gif);
        forgetGifImages(gif);
        pw_result result = checkGifImage(gif, frames_, ctx.failure);
        if (result == PW_OK) result = ctx.limits.checkFrames("GIF", uint64_t{frames_} + 1, ctx.failure);
        if (result != PW_OK) return result;
        if (frames_++ == 0) firstDelay_ = control.DelayTime;
        // A frame whose data is cut short is counted: it gives what it holds.
        if (!skipImageData(gif)) return scanStopped(ctx, gif);
        control = kNoGifControl;
    }
    if (frames_ == 0) return ctx.failure.set(PW_ERROR_CORRUPT, "GIF: the file holds no frame");
    return PW_OK;
}

// The records end early: a file cut short (or with bytes that are no record) after its
// first frame gives the frames it holds, as viewers show it; before that it is refused.
pw_result GifDecoder::scanStopped(DecodeContext& ctx, GifFileType* gif) {
    if (input_.overLimit || input_.in->failed() || frames_ == 0) {
        char where[48];
        std::snprintf(where, sizeof where, frames_ ? "after frame %u" : "before the first frame", frames_);
        return gifFailure(input_, gif, ctx.failure, where);
    }
    return PW_OK;
}

void GifDecoder::useInput(DecodeContext& ctx) {
    input_.in = usesCopy_ ? &copy_ : &ctx.in;
    input_.keep = nullptr;
}

// giflib opened again from the start, and an empty screen: the frames begin.
pw_result GifDecoder::startFrames(DecodeContext& ctx) {
    gif_.reset();
    if (usesCopy_) {
        copy_.overMemory(kept_.data(), kept_.size());
        copy_.seek(0);
    } else if (!ctx.in.seek(0)) {
        return ctx.failure.set(PW_ERROR_READ, "GIF: the input cannot go back to its start");
    }
    useInput(ctx);
    input_.ended = false;
    gif_ = openGif(input_, ctx.failure);
    if (!gif_) return ctx.failure.code();
    try {
        frame_.resize(size_t{width_} * height_);
        rowDone_.resize(height_);
    } catch (const std::bad_alloc&) {
        return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory for a %u x %u frame", width_, height_);
    }
    if (!screen_.make(width_, height_, background_))
        return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory for a %u x %u screen", width_, height_);
    entries_ = GifScreenEntries{};
    next_ = 0;
    ready_ = false;
    return PW_OK;
}

pw_result GifDecoder::rewind(DecodeContext& ctx) {
    if (!gif_ && frames_ == 0) return ctx.failure.set(PW_ERROR_STATE, "GIF: no header was read");
    return startFrames(ctx);
}

// Decodes the next frame and draws it on the screen: ready_ once it is drawn, whole or
// in part (then drawn_ holds the failure and drawnReason_ its reason).
pw_result GifDecoder::readFrame(DecodeContext& ctx) {
    GraphicsControlBlock control = kNoGifControl;
    char where[48];
    std::snprintf(where, sizeof where, "before frame %u", next_ + 1);
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR)
            return gifFailure(input_, gif_.get(), ctx.failure, where);
        if (type == TERMINATE_RECORD_TYPE)
            return ctx.failure.set(PW_ERROR_CORRUPT, "GIF: the file ends %s; its header counted %u", where, frames_);
        if (type == EXTENSION_RECORD_TYPE && !readGifExtension(gif_.get(), control))
            return gifFailure(input_, gif_.get(), ctx.failure, where);
        if (type == IMAGE_DESC_RECORD_TYPE) return readImage(ctx, control);
    }
}

pw_result GifDecoder::readImage(DecodeContext& ctx, const GraphicsControlBlock& control) {
    GifFileType* gif = gif_.get();
    char where[64];
    std::snprintf(where, sizeof where, "in frame %u's descriptor", next_ + 1);
    if (DGifGetImageDesc(gif) == GIF_ERROR) return gifFailure(input_, gif, ctx.failure, where);
    forgetGifImages(gif);
    // The input gave other bytes than in the header's pass: checked again.
    if (checkGifImage(gif, next_, ctx.failure) != PW_OK) return ctx.failure.code();
    takeGifImage(gif, control, facts_);
    uint32_t row = 0;
    drawn_ = PW_OK;
    if (!readGifRows(gif, facts_, frame_.data(), rowDone_.data(), row)) {
        std::snprintf(where, sizeof where, "in frame %u, at its row %u", next_ + 1, row);
        drawn_ = gifFailure(input_, gif, ctx.failure, where);
        std::snprintf(drawnReason_, sizeof drawnReason_, "%s", ctx.failure.text());
    }
    if (drawn_ != PW_OK && drawn_ != PW_ERROR_TRUNCATED && drawn_ != PW_ERROR_CORRUPT) return drawn_;
    if (!screen_.draw(facts_.placement, frame_.data(), facts_.colors, facts_.colorCount, rowDone_.data()))
        return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory to keep the screen under frame %u", next_ + 1);
    ready_ = true;
    return drawn_;
}

// The screen into image: its colours, or its entries with the palette.
pw_result GifDecoder::show(DecodeContext& ctx, pw_image& image) {
    const uint32_t* screen = screen_.pixels();
    const bool indexed = entries_.assign(screen, screen_.size());
    if (image.kind == PW_PIXELS_RGB) {
        for (uint32_t y = 0; y < height_; ++y) {
            uint8_t* out = imageRow(image, y);
            const uint32_t* in = screen + size_t{y} * width_;
            for (uint32_t x = 0; x < width_; ++x, out += 3) {
                out[0] = static_cast<uint8_t>(in[x] >> 16);
                out[1] = static_cast<uint8_t>(in[x] >> 8);
                out[2] = static_cast<uint8_t>(in[x]);
            }
        }
        return PW_OK;
    }
    if (!indexed)
        return ctx.failure.set(PW_ERROR_COLORS,
                               "GIF: the screen of frame %u shows more than 256 colours; give an RGB image", next_ + 1);
    uint32_t last = screen[0];
    uint8_t entry = entries_.entryOf(last);
    for (uint32_t y = 0; y < height_; ++y) {
        uint8_t* out = imageRow(image, y);
        const uint32_t* in = screen + size_t{y} * width_;
        for (uint32_t x = 0; x < width_; ++x) {
            if (in[x] != last) entry = entries_.entryOf(last = in[x]);
            out[x] = entry;
        }
    }
    image.paletteCount = entries_.count();
    for (uint32_t e = 0; e < image.paletteCount; ++e) {
        const uint32_t c = entries_.colors()[e];
        image.palette[e] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    }
    return PW_OK;
}

pw_result GifDecoder::nextFrame(DecodeContext& ctx, pw_image& image, uint32_t& delayMs) {
    if (!gif_) return ctx.failure.set(PW_ERROR_STATE, "GIF: no header was read");
    if (!ready_) {
        if (next_ >= frames_) return PW_END;
        useInput(ctx);
        const pw_result read = readFrame(ctx);
        if (!ready_) return read;
    }
    // A screen of too many colours for an indexed image stays drawn for another try.
    const pw_result shown = show(ctx, image);
    if (shown != PW_OK) return shown;
    delayMs = delayMsOf(facts_.delay);
    screen_.dispose(facts_.placement);
    ready_ = false;
    ++next_;
    if (drawn_ == PW_OK) return PW_OK;
    next_ = frames_;  // giflib cannot go on past broken data
    return ctx.failure.set(drawn_, "%s", drawnReason_);
}

}  // namespace pwcore
