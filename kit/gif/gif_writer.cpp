// SPDX-License-Identifier: MIT
// pwGifBegin, pwGifFrame, pwGifEnd: frames of the active buffer in, through the core's
// GIF animation writer, into a file written safely.
#include "gif_writer.h"

#include <memory>
#include <new>

namespace {

// The buffer may be larger than the animation but not smaller. The table's range must end within
// 256 entries: first 16 with count 240 passes, first 17 with count 240 does not.
bool frameFits(const pwcore::GifAnimation& a, const PwColorTable* table) {
    return table && table->count >= 1 && table->count <= 256 && table->first + table->count <= 256 &&
           pwState.active >= 0 && pwState.bits && pwState.width >= a.width && pwState.height >= a.height;
}

}  // namespace

int16_t pwGifBegin(const char* path, uint16_t width, uint16_t height, PwGifWriter** gif) {
    if (!gif) return PW_MAKE_FAILED;
    *gif = nullptr;
    // Widening comes before the multiplication, so even 65535 x 65535 = 4294836225 fits in 32 bits
    // and is compared unwrapped.
    if (!path || width == 0 || height == 0 || uint32_t{width} * height > kPwMaxBufferBytes) return PW_MAKE_FAILED;
    std::unique_ptr<PwGifWriter> w(new (std::nothrow) PwGifWriter);
    if (!w) return PW_MAKE_FAILED;
    // Room first, then the file; the kit's GIFs loop for ever (0 repeats).
    if (!pwcore::beginGifAnimation(w->animation, w->sink, width, height, 0) || !w->sink.open(path))
        return PW_MAKE_FAILED;
    *gif = w.release();
    return PW_OK;
}

int16_t pwGifFrame(PwGifWriter* gif, const PwColorTable* table, uint16_t delay) {
    // With no earlier knowledge of what changed, every row is given as one that may differ; a null
    // gif gets an empty range and is refused in storeGifFrame.
    return storeGifFrame(gif, table, delay, {0, gif ? gif->animation.height : 0u});
}

int16_t storeGifFrame(PwGifWriter* gif, const PwColorTable* table, uint16_t delay, pwcore::GifRows mayDiffer) {
    if (!gif) return PW_MAKE_FAILED;
    pwcore::GifAnimation& a = gif->animation;
    if (a.failed || !frameFits(a, table)) {
        // One refused frame marks the whole animation failed, so later frames are refused here
        // too, even if they would fit.
        a.failed = true;
        return PW_MAKE_FAILED;
    }
    const ActiveFrame frame(*table, a.width, a.height, a.row.get());
    if (pwcore::addGifFrame(a, frame, delay, mayDiffer)) return PW_OK;
    return PW_MAKE_FAILED;
}

int16_t pwGifEnd(PwGifWriter* gif, bool keep) {
    if (!gif) return PW_MAKE_FAILED;
    // Ownership returns here, so the writer is freed on every path below and gif must not be used
    // again. The path given to pwGifBegin must still be valid, since the sink kept only its
    // pointer and commit reads it.
    std::unique_ptr<PwGifWriter> w(gif);
    if (!pwcore::endGifAnimation(w->animation, keep)) {
        w->sink.discard();
        if (keep) return PW_MAKE_FAILED;
        return PW_OK;
    }
    if (w->sink.commit()) return PW_OK;
    return PW_MAKE_FAILED;
}
