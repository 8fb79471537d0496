// SPDX-License-Identifier: MIT
// The reader's header and its frame-level chunk loop. Every chunk, at either level, is
// found from its start and its size, and the loop goes on from there whatever its decoder
// read: a chunk of a type nobody draws is passed over, and a broken sub-chunk spoils its
// frame but not the framing of those after it.
#include "flic/flic_decoder.h"

#include <cinttypes>
#include <cstring>

#include "flic/flic_format.h"
#include "flic/flic_header.h"

namespace pwcore::flic {

pw_result FlicDecoder::readHeader(DecodeContext& ctx, pw_info& info) {
    uint8_t h[kHeaderSize];
    const size_t got = ctx.in.read(h, sizeof h);
    if (ctx.in.failed()) return ctx.failure.set(PW_ERROR_READ, "the input could not be read");
    const uint16_t type = got >= 6 ? le16At(h + 4) : 0;
    const bool flc = isFlcKind(type);
    name_ = flc ? "FLC" : "FLI";
    if (got < sizeof h)
        return ctx.failure.set(PW_ERROR_TRUNCATED, "%s: the header ends after %zu of its 128 bytes", name_, got);
    const HeaderFields fields = headerFields(h);
    frames_ = fields.frames;
    const uint32_t width = fields.width, height = fields.height;
    if (frames_ == 0) return ctx.failure.set(PW_ERROR_CORRUPT, "%s: the header counts no frames", name_);
    depth_ = depthOf(type, fields.depth);
    if (!knownDepth(depth_))
        return ctx.failure.set(PW_ERROR_UNSUPPORTED, "%s: the header's depth of %u bits a pixel is none of 8, 15, 16 and 24",
                               name_, depth_);
    pw_result result = ctx.limits.checkSize(name_, width, height, ctx.failure);
    if (result == PW_OK) result = ctx.limits.checkFrames(name_, frames_, ctx.failure);
    if (result == PW_OK) result = allocatePicture(ctx, width, height);
    if (result != PW_OK) return result;
    const uint32_t speed = fields.speed;
    delayMs_ = delayMsOf(fields);
    info.format = flc ? PW_FORMAT_FLC : PW_FORMAT_FLI;
    info.width = width;
    info.height = height;
    info.bits_per_pixel = depth_;
    info.pixels = depth_ == 8 ? PW_PIXELS_INDEXED : PW_PIXELS_RGB;
    info.colors = depth_ == 8 ? 256 : 0;
    info.frames = frames_;
    info.delay_ms = delayMs_;
    info.speed = speed;
    info.ticks_per_second = flc ? 1000 : 70;
    next_ = kHeaderSize;
    return PW_OK;
}

pw_result FlicDecoder::allocatePicture(DecodeContext& ctx, uint32_t width, uint32_t height) {
    const bool had = depth_ == 8 ? canvas_.allocate(width, height) : deep_.allocate(width, height, depth_);
    if (had) return PW_OK;
    return ctx.failure.set(PW_ERROR_MEMORY, "%s: no memory for a %u x %u picture", name_, width, height);
}

pw_result FlicDecoder::rewind(DecodeContext& ctx) {
    if (!ctx.in.seek(kHeaderSize))
        return ctx.failure.set(PW_ERROR_READ, "%s: the input cannot go back to its first frame", name_);
    if (depth_ == 8)
        canvas_.clear();
    else
        deep_.clear();
    palette_ = Colors{};
    filled_ = nullptr;
    next_ = kHeaderSize;
    given_ = 0;
    stopped_ = PW_OK;
    stoppedWhy_.clear();
    return PW_OK;
}

pw_result FlicDecoder::stop(Failure& failure, pw_result code) {
    stopped_ = code;
    stoppedWhy_ = failure.text();
    return code;
}

// The next frame-level chunk of the frame type: its start and size. Prefix chunks and
// chunks of other types are passed over.
pw_result FlicDecoder::findFrame(DecodeContext& ctx, uint64_t& start, uint32_t& size) {
    for (;;) {
        start = next_;
        const bool there = holds(ctx.in, start, kSubHeaderSize) && ctx.in.seek(start);
        size = there ? ctx.in.le32() : 0;
        const uint16_t type = there ? ctx.in.le16() : 0;
        if (ctx.in.failed()) return ctx.failure.set(PW_ERROR_READ, "%s: the input could not be read", name_);
        if (!there || ctx.in.ended())
            return ctx.failure.set(PW_ERROR_TRUNCATED, "%s: the file ends after %" PRIu32 " of its %" PRIu32 " frames",
                                   name_, given_, frames_);
        if (size < kSubHeaderSize)
            return ctx.failure.set(PW_ERROR_CORRUPT, "%s: the chunk at byte %" PRIu64 " claims %" PRIu32 " bytes",
                                   name_, start, size);
        next_ = start + size;
        if (type != kFrameType) continue;
        if (size >= kFrameHeaderSize) return PW_OK;
        return ctx.failure.set(PW_ERROR_CORRUPT, "%s: frame %" PRIu32 " claims %" PRIu32 " bytes, less than its header",
                               name_, given_ + 1, size);
    }
}

pw_result FlicDecoder::nextFrame(DecodeContext& ctx, pw_image& image, uint32_t& delayMs) {
    if (stopped_ != PW_OK) return ctx.failure.set(stopped_, "%s", stoppedWhy_.c_str());
    if (given_ == frames_) return PW_END;
    uint64_t start = 0;
    uint32_t size = 0;
    const pw_result found = findFrame(ctx, start, size);
    if (found != PW_OK) return stop(ctx.failure, found);
    const Drawn drawn = drawFrame(ctx, start, size);
    giveFrame(image);
    delayMs = delayMs_;
    return reportFrame(ctx, drawn);
}

pw_result FlicDecoder::reportFrame(DecodeContext& ctx, Drawn drawn) {
    const uint32_t frame = ++given_;
    switch (drawn) {
    case Drawn::whole: return PW_OK;
    case Drawn::corrupt:
    case Drawn::misplaced:
        // The framing holds: the next frame can still be drawn over this one.
        return ctx.failure.set(PW_ERROR_CORRUPT, "%s: frame %" PRIu32 ": %s", name_, frame, problem_.c_str());
    case Drawn::truncated:
        ctx.failure.set(PW_ERROR_TRUNCATED, "%s: the file ends inside frame %" PRIu32 ": it holds %" PRIu32
                        " of its %" PRIu32 " frames", name_, frame, frame - 1, frames_);
        return stop(ctx.failure, PW_ERROR_TRUNCATED);
    case Drawn::unreadable: break;
    }
    ctx.failure.set(PW_ERROR_READ, "%s: the input could not be read in frame %" PRIu32, name_, frame);
    return stop(ctx.failure, PW_ERROR_READ);
}

// A frame costs only its changed rows when it goes into the image that took the last
// one and still holds it: the same image, with this reader's mark of that fill, which
// pw_image_pixels wipes when it hands the pixels out for writing. Borrowed pixels can
// change behind the image's back, so they always take the whole picture.
void FlicDecoder::giveFrame(pw_image& image) {
    const bool holdsLast = &image == filled_ && image.owned && image.filledBy == static_cast<const Decoder*>(this) && image.fillMark == fills_;
    if (depth_ == 8)
        giveIndexedFrame(image, holdsLast);
    else
        giveDeepFrame(image, holdsLast);
    filled_ = &image;
    image.filledBy = static_cast<const Decoder*>(this);
    image.fillMark = ++fills_;
}

void FlicDecoder::giveIndexedFrame(pw_image& image, bool holdsLast) {
    Canvas::Rows rows = canvas_.takeChanged();
    if (!holdsLast) rows = {0, canvas_.height()};
    const auto width = static_cast<size_t>(canvas_.width());
    for (int64_t y = rows.first; y < rows.end; ++y) {
        const auto row = static_cast<uint32_t>(y);
        std::memcpy(imageRow(image, row), canvas_.line(row), width);
    }
    image.paletteCount = 256;
    std::memcpy(image.palette, palette_.data(), sizeof image.palette);
}

// The image is RGB: the reader gives deep-colour frames in no other kind.
void FlicDecoder::giveDeepFrame(pw_image& image, bool holdsLast) {
    Canvas::Rows rows = deep_.takeChanged();
    if (!holdsLast) rows = {0, deep_.height()};
    for (int64_t y = rows.first; y < rows.end; ++y) {
        const auto row = static_cast<uint32_t>(y);
        deep_.rgbLine(row, imageRow(image, row));
    }
}

}  // namespace pwcore::flic
