// SPDX-License-Identifier: MIT
// The core's GIF writer: each indexed frame goes, as it is added, to the animation writer
// that the kit shares (so that the same frames and delays give the same bytes as the
// kit's), whose coder codes frames on its threads while the next ones are added. To a
// path or memory, which show nothing before the commit, the bytes go to the sink as soon
// as they are in order; to a callback they are kept until finish(), which sends them
// on, frame by frame. finish() tells the progress callback of each frame.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "codec/codecs.h"
#include "gif/gif_animation.h"

namespace pwcore {
namespace {

constexpr uint32_t kGifMostSide = 0xFFFF;

// An added image as the animation writer takes frames: its rows in place, its colours.
class ImageFrame final : public GifFrameRows {
public:
    explicit ImageFrame(const pw_image& image) : image_(image) {
        width = static_cast<uint16_t>(image.width);
        height = static_cast<uint16_t>(image.height);
        for (uint32_t i = 0; i < 256; ++i) {
            const pw_color& c = image.palette[i];
            keys[i] = i < image.paletteCount ? colorKey(c.red, c.green, c.blue) : 0;
        }
    }
    const uint8_t* row(uint32_t y) const override { return imageRow(image_, y); }

private:
    const pw_image& image_;
};

// The file's bytes: on to the sink as they come, or kept in memory until finish().
class HeldOutput final : public GifOutput {
public:
    HeldOutput() { ok_ = true; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    void streamTo(Sink& sink) { sink_ = &sink; }
    bool streams() const { return sink_ != nullptr; }
    // The bytes sent so far, kept or streamed.
    size_t size() const { return sent_; }

private:
    bool send(const uint8_t* bytes, size_t count) override {
        sent_ += count;
        try {
            if (sink_) return sink_->write(bytes, count);
            bytes_.insert(bytes_.end(), bytes, bytes + count);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    std::vector<uint8_t> bytes_;
    Sink* sink_ = nullptr;
    size_t sent_ = 0;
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
        const size_t k = ends_.size() + 1;
        if (ends_.empty()) {
            animation_.threads = ctx.threads;
            if (ctx.out.holdsUntilCommit()) held_.streamTo(ctx.out);
            if (!beginGifAnimation(animation_, held_, static_cast<uint16_t>(image.width),
                                   static_cast<uint16_t>(image.height), repeatsOf(ctx.options.loops)))
                return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory for %u x %u frames", image.width,
                                       image.height);
        }
        // A frame is written once the next one shows it changed: the last, in finish().
        if (!addGifFrame(animation_, ImageFrame(image), hundredthsOf(delayMs), {0, image.height}))
            return failed(ctx, k);
        ends_.push_back(held_.size());
        return PW_OK;
    }

    pw_result finish(EncodeContext& ctx) override {
        if (ends_.empty()) return ctx.failure.set(PW_ERROR_STATE, "GIF: no frame was added");
        if (!endGifAnimation(animation_, true)) return failed(ctx, ends_.size());
        const std::vector<uint8_t>& bytes = held_.bytes();
        size_t from = 0;
        for (size_t k = 0; k < ends_.size(); ++k) {
            const size_t to = k + 1 == ends_.size() ? held_.size() : ends_[k];
            if (!held_.streams() && to > from && !ctx.out.write(bytes.data() + from, to - from))
                return ctx.failure.set(PW_ERROR_WRITE, "GIF: writing failed");
            from = to;
            if (!ctx.progress.report(k + 1, ends_.size()))
                return ctx.failure.set(PW_ERROR_CANCELLED, "GIF: cancelled after frame %zu", k + 1);
        }
        return PW_OK;
    }

private:
    pw_result check(EncodeContext& ctx, const pw_image& image) const {
        const size_t k = ends_.size() + 1;
        if (image.kind != PW_PIXELS_INDEXED)
            return ctx.failure.set(PW_ERROR_COLORS, "GIF: frame %zu is true colour; quantize first", k);
        if (ends_.empty()) {
            if (image.width < 1 || image.height < 1 || image.width > kGifMostSide || image.height > kGifMostSide)
                return ctx.failure.set(PW_ERROR_SIZE, "GIF: %u x %u is no size a GIF holds (1 to 65535 a side)",
                                       image.width, image.height);
            return PW_OK;
        }
        if (image.width != animation_.width || image.height != animation_.height)
            return ctx.failure.set(PW_ERROR_SIZE, "GIF: frame %zu is %u x %u, the first %u x %u", k, image.width,
                                   image.height, animation_.width, animation_.height);
        return PW_OK;
    }

    pw_result failed(EncodeContext& ctx, size_t k) const {
        if (!held_.ok() && held_.streams()) return ctx.failure.set(PW_ERROR_WRITE, "GIF: writing failed");
        if (!held_.ok()) return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory to keep the file");
        return ctx.failure.set(PW_ERROR_MEMORY, "GIF: no memory to code frame %zu", k);
    }

    HeldOutput held_;
    GifAnimation animation_;  // after held_, which it writes to
    std::vector<size_t> ends_;  // the bytes held when each frame was added
};

}  // namespace

std::unique_ptr<Encoder> makeGifEncoder() { return std::unique_ptr<Encoder>(new (std::nothrow) GifEncoder); }

}  // namespace pwcore
