// SPDX-License-Identifier: MIT
// The core's GIF writer: indexed frames kept as they are added, then written in finish()
// through the animation writer that the kit shares, so that the same frames and delays
// give the same bytes as the kit's.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "codec/codecs.h"
#include "gif/gif_animation.h"

namespace pwcore {
namespace {

constexpr uint32_t kGifMostSide = 0xFFFF;

// One added frame as what it changed: its rows [band.first, band.end), the only ones
// whose values differ from the frame added before (every row for the first frame, and for
// one of other colours), the colour of each value and its delay in hundredths. Frames
// are kept until finish(); most of an animation's rows go on unchanged, and keeping
// only the others keeps the frames small enough to stay in the caches.
struct StoredFrame {
    std::unique_ptr<uint8_t[]> rows;
    GifRows band{0, 0};
    uint32_t keys[256];
    uint16_t delay = 0;
};

// The frames replayed for the animation writer: each band put over the frame before.
class ReplayedFrame final : public GifFrameRows {
public:
    std::unique_ptr<uint8_t[]> pixels;

    void apply(const StoredFrame& f) {
        std::memcpy(keys, f.keys, sizeof keys);
        // A frame that changed no row keeps no rows at all.
        if (f.band.end <= f.band.first) return;
        const size_t start = size_t{f.band.first} * width;
        std::memcpy(pixels.get() + start, f.rows.get(), size_t{f.band.end - f.band.first} * width);
    }
    const uint8_t* row(uint32_t y) const override { return pixels.get() + size_t{y} * width; }
};

// The rows of image whose values differ from those of last (width a row): the first
// and one past the last, or an empty band.
GifRows changedRows(const pw_image& image, const uint8_t* last) {
    const size_t width = image.width;
    uint32_t first = 0, end = image.height;
    while (first < end && std::memcmp(imageRow(image, first), last + first * width, width) == 0) ++first;
    if (first == end) return {0, 0};
    while (std::memcmp(imageRow(image, end - 1), last + (end - 1) * width, width) == 0) --end;
    return {first, end};
}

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
        const size_t width = image.width;
        if (frames_.empty()) {
            last_.reset(new (std::nothrow) uint8_t[width * image.height]);
            if (!last_) return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory to keep frame 1");
        }
        StoredFrame f;
        f.delay = hundredthsOf(delayMs);
        for (uint32_t i = 0; i < 256; ++i) {
            const pw_color& c = image.palette[i];
            f.keys[i] = i < image.paletteCount ? colorKey(c.red, c.green, c.blue) : 0;
        }
        // Under other colours every pixel may show another colour: the frame is kept whole.
        const bool sameColors = !frames_.empty() && std::memcmp(f.keys, frames_.back().keys, sizeof f.keys) == 0;
        f.band = sameColors ? changedRows(image, last_.get()) : GifRows{0, image.height};
        if (f.band.end > f.band.first) {
            f.rows.reset(new (std::nothrow) uint8_t[size_t{f.band.end - f.band.first} * width]);
            if (!f.rows)
                return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory to keep frame %zu", frames_.size() + 1);
        }
        for (uint32_t y = f.band.first; y < f.band.end; ++y) {
            std::memcpy(f.rows.get() + (y - f.band.first) * width, imageRow(image, y), width);
            std::memcpy(last_.get() + y * width, imageRow(image, y), width);
        }
        frames_.push_back(std::move(f));
        width_ = static_cast<uint16_t>(image.width);
        height_ = static_cast<uint16_t>(image.height);
        return PW_OK;
    }

    pw_result finish(EncodeContext& ctx) override {
        if (frames_.empty()) return ctx.failure.set(PW_ERROR_STATE, "GIF: no frame was added");
        SinkOutput out(ctx.out);
        GifAnimation animation;
        ReplayedFrame frame;
        frame.width = width_;
        frame.height = height_;
        frame.pixels.reset(new (std::nothrow) uint8_t[size_t{width_} * height_]);
        if (!frame.pixels || !beginGifAnimation(animation, out, width_, height_, repeatsOf(ctx.options.loops)))
            return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory for %u x %u frames", width_, height_);
        for (size_t k = 0; k < frames_.size(); ++k) {
            const StoredFrame& f = frames_[k];
            frame.apply(f);
            if (!addGifFrame(animation, frame, f.delay, f.band)) return failed(ctx, out, k);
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
        if (image.width != width_ || image.height != height_)
            return ctx.failure.set(PW_ERROR_SIZE, "GIF: frame %zu is %u x %u, the first %u x %u", k, image.width,
                                   image.height, width_, height_);
        return PW_OK;
    }

    static pw_result failed(EncodeContext& ctx, const GifOutput& out, size_t k) {
        if (!out.ok() || ctx.out.failed()) return ctx.failure.set(PW_ERROR_WRITE, "GIF: writing failed");
        return ctx.failure.set(PW_ERROR_MEMORY, "GIF: giflib could not encode frame %zu", k + 1);
    }

    std::vector<StoredFrame> frames_;
    std::unique_ptr<uint8_t[]> last_;  // the values of the frame added last
    uint16_t width_ = 0, height_ = 0;
};

}  // namespace

std::unique_ptr<Encoder> makeGifEncoder() { return std::unique_ptr<Encoder>(new (std::nothrow) GifEncoder); }

}  // namespace pwcore
