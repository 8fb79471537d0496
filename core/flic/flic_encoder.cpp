// SPDX-License-Identifier: MIT
#include "flic/flic_encoder.h"

#include <cinttypes>
#include <cstring>

#include "flic/flic_format.h"

namespace pwcore::flic {

// The first frame fixes the size and the speed, which the header holds once for all.
pw_result FlicEncoder::checkFrame(EncodeContext& ctx, const pw_image& image, uint32_t delayMs) const {
    const uint32_t frame = animation_.frames() + 1;
    if (image.kind != PW_PIXELS_INDEXED)
        return ctx.failure.set(PW_ERROR_COLORS, "%s: frame %" PRIu32 " is true colour; a flic holds indexed frames",
                               name(), frame);
    if (!started_) {
        if (image.width > 0xFFFF || image.height > 0xFFFF)
            return ctx.failure.set(PW_ERROR_SIZE, "%s: %" PRIu32 " x %" PRIu32 " pixels is past the 65535 x 65535 a flic holds",
                                   name(), image.width, image.height);
        return PW_OK;
    }
    if (image.width != animation_.width() || image.height != animation_.height())
        return ctx.failure.set(PW_ERROR_SIZE, "%s: frame %" PRIu32 " is %" PRIu32 " x %" PRIu32 ", the first %u x %u",
                               name(), frame, image.width, image.height, animation_.width(), animation_.height());
    return checkTiming(ctx, delayMs);
}

// One speed for every frame, and no more frames than the header counts.
pw_result FlicEncoder::checkTiming(EncodeContext& ctx, uint32_t delayMs) const {
    const uint32_t frame = animation_.frames() + 1;
    if (delayMs != delayMs_)
        return ctx.failure.set(PW_ERROR_ARGUMENT,
                               "%s: frame %" PRIu32 " is shown for %" PRIu32 " ms, the first for %" PRIu32
                               " ms; a flic has one speed",
                               name(), frame, delayMs, delayMs_);
    if (animation_.frames() == Animation::kMostFrames)
        return ctx.failure.set(PW_ERROR_SIZE, "%s: a flic holds at most %" PRIu32 " frames", name(), Animation::kMostFrames);
    return PW_OK;
}

// The image's colours in the file's components; entries past its palette keep the
// colours of the frame before, as no pixel of the frame shows them.
pw_result FlicEncoder::takeColors(EncodeContext& ctx, const pw_image& image) {
    animation_.beginFrame();
    for (uint32_t i = 0; i < image.paletteCount && i < 256; ++i) {
        const pw_color& given = image.palette[i];
        Rgb c{given.red, given.green, given.blue};
        if (!flc_) {
            for (uint8_t* part : {&c.red, &c.green, &c.blue}) {
                const int exact = sixBitExact(*part);
                if (exact < 0 && !ctx.options.round_colors)
                    return ctx.failure.set(PW_ERROR_COLORS,
                                           "FLI: colour %" PRIu32 " (%u, %u, %u) of frame %" PRIu32
                                           " is none that 6 bits hold; round_colors would round it",
                                           i, given.red, given.green, given.blue, animation_.frames() + 1);
                *part = exact < 0 ? sixBitNearest(*part) : static_cast<uint8_t>(exact);
            }
        }
        animation_.nextColors()[i] = c;
    }
    return PW_OK;
}

// While streaming: the frame chunks made since the last call go out now, and are freed.
pw_result FlicEncoder::writeMade(EncodeContext& ctx) {
    if (animation_.bodySize() > Animation::kMostBodyBytes)
        return ctx.failure.set(PW_ERROR_SIZE, "%s: the frames pass the 4 GiB a flic can hold", name());
    if (!streaming_) return PW_OK;
    const Bytes& made = animation_.body();
    if (!ctx.out.write(made.data(), made.size())) return ctx.failure.set(PW_ERROR_WRITE, "%s: writing failed", name());
    animation_.takeBody();
    return PW_OK;
}

pw_result FlicEncoder::add(EncodeContext& ctx, const pw_image& image, uint32_t delayMs) {
    pw_result result = checkFrame(ctx, image, delayMs);
    if (result != PW_OK) return result;
    if (!started_) {
        animation_.start(flc_, static_cast<uint16_t>(image.width), static_cast<uint16_t>(image.height));
        delayMs_ = delayMs;
        started_ = true;
        // Progress tells of frames written out of a total, which only finish() knows.
        streaming_ = ctx.out.canPatch() && !ctx.progress.active();
        const uint8_t blank[kHeaderSize] = {};
        if (streaming_ && !ctx.out.write(blank, sizeof blank))
            return ctx.failure.set(PW_ERROR_WRITE, "%s: writing failed", name());
    }
    result = takeColors(ctx, image);
    if (result != PW_OK) return result;
    animation_.addFrame({image.pixels, animation_.width(), animation_.height(), image.stride});
    result = writeMade(ctx);
    if (result != PW_OK) return result;
    frameEnds_.push_back(animation_.bodySize());
    return PW_OK;
}

pw_result FlicEncoder::repeat(EncodeContext& ctx, uint32_t delayMs) {
    pw_result result = checkTiming(ctx, delayMs);
    if (result != PW_OK) return result;
    animation_.addRepeat();
    result = writeMade(ctx);
    if (result != PW_OK) return result;
    frameEnds_.push_back(animation_.bodySize());
    return PW_OK;
}

// The header, then the frames, the caller told of each; the ring frame goes with the last.
pw_result FlicEncoder::writeFrames(EncodeContext& ctx) {
    uint8_t header[kHeaderSize];
    animation_.header(delayMs_, header);
    ctx.out.write(header, sizeof header);
    const uint8_t* body = animation_.body().data();
    size_t from = 0;
    for (size_t k = 0; k < frameEnds_.size(); ++k) {
        const size_t to = k + 1 == frameEnds_.size() ? animation_.body().size() : frameEnds_[k];
        if (!ctx.out.write(body + from, to - from)) return PW_ERROR_WRITE;
        from = to;
        if (!ctx.progress.report(k + 1, frameEnds_.size()))
            return ctx.failure.set(PW_ERROR_CANCELLED, "%s: cancelled after frame %zu", name(), k + 1);
    }
    return PW_OK;
}

// While streaming: the ring frame, then the header over the blank one. A progress
// callback set after the first frame is still told of each frame.
pw_result FlicEncoder::finishWritten(EncodeContext& ctx) {
    pw_result result = writeMade(ctx);
    if (result != PW_OK) return result;
    uint8_t header[kHeaderSize];
    animation_.header(delayMs_, header);
    if (!ctx.out.patch(0, header, sizeof header)) return PW_ERROR_WRITE;
    for (size_t k = 0; ctx.progress.active() && k < frameEnds_.size(); ++k)
        if (!ctx.progress.report(k + 1, frameEnds_.size()))
            return ctx.failure.set(PW_ERROR_CANCELLED, "%s: cancelled after frame %zu", name(), k + 1);
    return PW_OK;
}

pw_result FlicEncoder::finish(EncodeContext& ctx) {
    if (!started_ || frameEnds_.empty()) return ctx.failure.set(PW_ERROR_STATE, "%s: no frame was added", name());
    if (!animation_.addRing())
        return ctx.failure.set(PW_ERROR_STATE, "%s: the first picture cannot be drawn back for the ring frame", name());
    if (streaming_) return finishWritten(ctx);
    if (animation_.bodySize() > Animation::kMostBodyBytes)
        return ctx.failure.set(PW_ERROR_SIZE, "%s: the frames pass the 4 GiB a flic can hold", name());
    return writeFrames(ctx);
}

}  // namespace pwcore::flic
