// SPDX-License-Identifier: MIT
#include "gif/gif_decoder.h"

#include <cstdio>
#include <algorithm>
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
    if (result == PW_OK) result = checkMemory(ctx);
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
    return ctx.limits.checkSize("GIF", width_, height_, ctx.failure);
}

// The screen a byte a pixel, the largest frame's indices, and the colours under a frame
// that puts them back; a screen of more than 256 colours asks again when it comes.
pw_result GifDecoder::checkMemory(DecodeContext& ctx) const {
    const uint64_t bytes = uint64_t{width_} * height_ + largestFrame_ * (putsBack_ ? 5 : 1);
    return ctx.limits.checkMemory("GIF", bytes, ctx.failure);
}

// Counts the frames, checking each one's place and table, and notes the first delay.
pw_result GifDecoder::scanRecords(DecodeContext& ctx, GifFileType* gif) {
    GraphicsControlBlock control = kNoGifControl;
    frames_ = 0;
    delays_.clear();
    largestFrame_ = 0;
    putsBack_ = false;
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
        largestFrame_ = std::max(largestFrame_, uint64_t(gif->Image.Width) * uint64_t(gif->Image.Height));
        putsBack_ = putsBack_ || control.DisposalMode == DISPOSE_PREVIOUS;
        try {
            delays_.push_back(static_cast<uint16_t>(control.DelayTime));
        } catch (const std::bad_alloc&) {
            return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory to count frame %u", frames_);
        }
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
        frame_.resize(largestFrame_);
        rowDone_.resize(height_);
    } catch (const std::bad_alloc&) {
        return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory for a frame of %llu pixels",
                               static_cast<unsigned long long>(largestFrame_));
    }
    if (!indexed_.make(width_, height_, background_))
        return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory for a %u x %u screen", width_, height_);
    keepsColors_ = false;
    screen_ = GifScreen{};
    entries_ = GifScreenEntries{};
    next_ = 0;
    ready_ = false;
    return PW_OK;
}

void GifDecoder::frameDelays(const pw_info&, uint32_t* delaysMs, uint32_t count) const {
    for (uint32_t k = 0; k < count && k < delays_.size(); ++k) delaysMs[k] = delayMsOf(delays_[k]);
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
    if (uint64_t{facts_.placement.width} * facts_.placement.height > frame_.size())
        return ctx.failure.set(PW_ERROR_CORRUPT, "GIF: frame %u is larger than when the file was first read", next_ + 1);
    uint32_t row = 0;
    drawn_ = PW_OK;
    if (!readGifRows(gif, facts_, frame_.data(), rowDone_.data(), row)) {
        std::snprintf(where, sizeof where, "in frame %u, at its row %u", next_ + 1, row);
        drawn_ = gifFailure(input_, gif, ctx.failure, where);
        std::snprintf(drawnReason_, sizeof drawnReason_, "%s", ctx.failure.text());
    }
    if (drawn_ != PW_OK && drawn_ != PW_ERROR_TRUNCATED && drawn_ != PW_ERROR_CORRUPT) return drawn_;
    if (keepsColors_ && !drawColors())
        return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory to keep the screen under frame %u", next_ + 1);
    ready_ = true;
    return drawn_;
}

bool GifDecoder::drawColors() {
    return screen_.draw(facts_.placement, frame_.data(), facts_.colors, facts_.colorCount, rowDone_.data());
}

// The entries' colours as the image's palette.
void GifDecoder::giveEntries(pw_image& image, const uint32_t* colors, uint32_t count) const {
    image.paletteCount = count;
    for (uint32_t e = 0; e < count; ++e)
        image.palette[e] = {static_cast<uint8_t>(colors[e] >> 16), static_cast<uint8_t>(colors[e] >> 8),
                            static_cast<uint8_t>(colors[e])};
}

// The frame shown on the screen of entries, into image as entries or as their colours.
pw_result GifDecoder::showIndexed(DecodeContext& ctx, pw_image& image) {
    bool tooManyColors = false;
    if (!indexed_.show(facts_.placement, frame_.data(), facts_.colors, facts_.colorCount, rowDone_.data(),
                       tooManyColors)) {
        if (!tooManyColors)
            return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory to keep the screen under frame %u", next_ + 1);
        if (image.kind != PW_PIXELS_RGB)
            return ctx.failure.set(PW_ERROR_COLORS,
                                   "GIF: the screen of frame %u shows more than 256 colours; give an RGB image",
                                   next_ + 1);
        const pw_result kept = keepColors(ctx);
        return kept == PW_OK ? showColors(ctx, image) : kept;
    }
    const uint8_t* entries = indexed_.entries();
    const uint32_t* colors = indexed_.colorOfEntry();
    for (uint32_t y = 0; y < height_; ++y) {
        uint8_t* out = imageRow(image, y);
        const uint8_t* in = entries + size_t{y} * width_;
        if (image.kind != PW_PIXELS_RGB) {
            std::memcpy(out, in, width_);
            continue;
        }
        for (uint32_t x = 0; x < width_; ++x, out += 3) {
            const uint32_t c = colors[in[x]];
            out[0] = static_cast<uint8_t>(c >> 16);
            out[1] = static_cast<uint8_t>(c >> 8);
            out[2] = static_cast<uint8_t>(c);
        }
    }
    if (image.kind != PW_PIXELS_RGB) giveEntries(image, colors, indexed_.entryCount());
    return PW_OK;
}

// From the frame whose screen shows more than 256 colours, the screen four bytes a pixel.
pw_result GifDecoder::keepColors(DecodeContext& ctx) {
    const uint64_t bytes = uint64_t{width_} * height_ * (putsBack_ ? 9 : 5) + largestFrame_;
    if (ctx.limits.checkMemory("GIF", bytes, ctx.failure) != PW_OK) return ctx.failure.code();
    try {
        std::vector<uint32_t> under(size_t{width_} * height_);
        indexed_.colorsUnder(under.data());
        screen_.adopt(std::move(under), width_, height_, background_);
    } catch (const std::bad_alloc&) {
        return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory for the colours of a %u x %u screen", width_, height_);
    }
    entries_.seed(indexed_.colorOfEntry(), indexed_.entryCount());
    indexed_ = GifIndexedScreen{};
    keepsColors_ = true;
    if (!drawColors())
        return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory to keep the screen under frame %u", next_ + 1);
    return PW_OK;
}

// The screen of colours into image: its colours, or its entries with the palette.
pw_result GifDecoder::showColors(DecodeContext& ctx, pw_image& image) {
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
    giveEntries(image, entries_.colors(), entries_.count());
    return PW_OK;
}

pw_result GifDecoder::show(DecodeContext& ctx, pw_image& image) {
    return keepsColors_ ? showColors(ctx, image) : showIndexed(ctx, image);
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
    if (keepsColors_)
        screen_.dispose(facts_.placement);
    else
        indexed_.dispose(facts_.placement);
    ready_ = false;
    ++next_;
    if (drawn_ == PW_OK) return PW_OK;
    next_ = frames_;  // giflib cannot go on past broken data
    return ctx.failure.set(drawn_, "%s", drawnReason_);
}

}  // namespace pwcore
