// SPDX-License-Identifier: MIT
// The core's GIF writer: indexed frames kept as they are added, then written in finish()
// through the animation writer that the kit shares, so that the same frames and delays
// give the same bytes as the kit's.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "codec/codecs.h"
#include "gif/gif_animation.h"

namespace pwcore {
namespace {

constexpr uint32_t kGifMostSide = 0xFFFF;

// One added frame: its indices, the colour of each index, its delay in hundredths.
class StoredFrame final : public GifFrameRows {
public:
    std::unique_ptr<uint8_t[]> pixels;
    uint16_t delay = 0;

    const uint8_t* row(uint32_t y) const override { return pixels.get() + size_t{y} * width; }
};

class SinkOutput final : public GifOutput {
public:
    explicit SinkOutput(Sink& sink) : sink_(sink) { ok_ = true; }

private:
    bool send(const uint8_t* bytes, size_t count) override { return sink_.write(bytes, count); }
    Sink& sink_;
};

// GIF stores hundredths of a second: the nearest, at most what 16 bits hold.
uint16_t hundredthsOf(uint32_t ms) {
    const uint64_t h = (uint64_t{ms} + 5) / 10;
    return static_cast<uint16_t>(h > 0xFFFF ? 0xFFFF : h);
}

// Times to play (0: for ever) as the loop extension's count of repeats, which counts the
// plays after the first; playing once needs no extension.
int32_t repeatsOf(uint32_t loops) {
    if (loops == 0) return 0;
    if (loops == 1) return kGifPlayOnce;
    return static_cast<int32_t>(loops - 1 > 0xFFFF ? 0xFFFF : loops - 1);
}

class GifEncoder final : public Encoder {
public:
    pw_result add(EncodeContext& ctx, const pw_image& image, uint32_t delayMs) override {
        const pw_result fits = check(ctx, image);
        if (fits != PW_OK) return fits;
        frames_.emplace_back();
        StoredFrame& f = frames_.back();
        f.width = static_cast<uint16_t>(image.width);
        f.height = static_cast<uint16_t>(image.height);
        f.delay = hundredthsOf(delayMs);
        for (uint32_t i = 0; i < 256; ++i) {
            const pw_color& c = image.palette[i];
            f.keys[i] = i < image.paletteCount ? colorKey(c.red, c.green, c.blue) : 0;
        }
        f.pixels.reset(new (std::nothrow) uint8_t[size_t{f.width} * f.height]);
        if (!f.pixels) {
            frames_.pop_back();
            return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory to keep frame %zu", frames_.size() + 1);
        }
        for (uint32_t y = 0; y < image.height; ++y)
            std::copy_n(imageRow(image, y), image.width, f.pixels.get() + size_t{y} * f.width);
        return PW_OK;
    }

    pw_result finish(EncodeContext& ctx) override {
        if (frames_.empty()) return ctx.failure.set(PW_ERROR_STATE, "GIF: no frame was added");
        SinkOutput out(ctx.out);
        GifAnimation animation;
        const StoredFrame& first = frames_.front();
        if (!beginGifAnimation(animation, out, first.width, first.height, repeatsOf(ctx.options.loops)))
            return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory for %u x %u frames", first.width, first.height);
        for (size_t k = 0; k < frames_.size(); ++k) {
            const StoredFrame& f = frames_[k];
            if (!addGifFrame(animation, f, f.delay, {0, f.height})) return failed(ctx, out, k);
            // A frame is written once the next one shows it changed: the last, at the end.
            if (!ctx.progress.report(k + 1, frames_.size()))
                return ctx.failure.set(PW_ERROR_CANCELLED, "GIF: cancelled after frame %zu", k + 1);
        }
        if (!endGifAnimation(animation, true)) return failed(ctx, out, frames_.size() - 1);
        return PW_OK;
    }

private:
    pw_result check(EncodeContext& ctx, const pw_image& image) const {
        const size_t k = frames_.size() + 1;
        if (image.kind != PW_PIXELS_INDEXED)
            return ctx.failure.set(PW_ERROR_COLORS, "GIF: frame %zu is true colour; quantize first", k);
        if (frames_.empty()) {
            if (image.width < 1 || image.height < 1 || image.width > kGifMostSide || image.height > kGifMostSide)
                return ctx.failure.set(PW_ERROR_SIZE, "GIF: %u x %u is no size a GIF holds (1 to 65535 a side)",
                                       image.width, image.height);
            return PW_OK;
        }
        const StoredFrame& first = frames_.front();
        if (image.width != first.width || image.height != first.height)
            return ctx.failure.set(PW_ERROR_SIZE, "GIF: frame %zu is %u x %u, the first %u x %u", k, image.width,
                                   image.height, first.width, first.height);
        return PW_OK;
    }

    static pw_result failed(EncodeContext& ctx, const GifOutput& out, size_t k) {
        if (!out.ok() || ctx.out.failed()) return ctx.failure.set(PW_ERROR_WRITE, "GIF: writing failed");
        return ctx.failure.set(PW_ERROR_MEMORY, "GIF: giflib could not encode frame %zu", k + 1);
    }

    std::vector<StoredFrame> frames_;
};

}  // namespace

std::unique_ptr<Encoder> makeGifEncoder() { return std::unique_ptr<Encoder>(new (std::nothrow) GifEncoder); }

}  // namespace pwcore
