// SPDX-License-Identifier: MIT
// The core's GIF reader. The header's pass steps through every record without decoding
// a pixel, to count the frames and check where each lies; the frames' pass then decodes
// frame after frame and composes each on the screen as a viewer shows it, by the kit's
// reader's rules, so that both give the same screens, entries and delays. Internal to
// the core.
#pragma once

#include <cstdint>
#include <vector>

#include "codec/codec.h"
#include "gif/gif_image.h"
#include "gif/gif_indexed_screen.h"
#include "gif/gif_input.h"
#include "gif/gif_screen.h"

namespace pwcore {

class GifDecoder final : public Decoder {
public:
    pw_result readHeader(DecodeContext& ctx, pw_info& info) override;
    pw_result nextFrame(DecodeContext& ctx, pw_image& image, uint32_t& delayMs) override;
    bool fills(pw_pixels kind) const override { return kind == PW_PIXELS_RGB; }
    pw_result rewind(DecodeContext& ctx) override;
    void frameDelays(const pw_info& info, uint32_t* delaysMs, uint32_t count) const override;

private:
    pw_result checkScreen(DecodeContext& ctx, const GifFileType* gif);
    pw_result checkMemory(DecodeContext& ctx) const;
    pw_result scanRecords(DecodeContext& ctx, GifFileType* gif);
    pw_result scanStopped(DecodeContext& ctx, GifFileType* gif);
    pw_result startFrames(DecodeContext& ctx);
    pw_result readFrame(DecodeContext& ctx);
    pw_result readImage(DecodeContext& ctx, const GraphicsControlBlock& control);
    pw_result show(DecodeContext& ctx, pw_image& image);
    pw_result showIndexed(DecodeContext& ctx, pw_image& image);
    pw_result showColors(DecodeContext& ctx, pw_image& image);
    pw_result keepColors(DecodeContext& ctx);
    void giveEntries(pw_image& image, const uint32_t* colors, uint32_t count) const;
    bool drawColors();
    void useInput(DecodeContext& ctx);

    GifInput input_;
    std::vector<uint8_t> kept_;  // the file, when its input cannot go back
    Source copy_;                // over kept_
    bool usesCopy_ = false;
    GifFile gif_;
    uint32_t width_ = 0, height_ = 0, background_ = 0;
    uint32_t frames_ = 0, next_ = 0;
    int firstDelay_ = 0;
    std::vector<uint16_t> delays_;  // each frame's, in hundredths, from the header's pass
    // One byte a pixel while the screen's colours fit in 256 entries; four from the
    // frame that shows more, when the caller takes its colours (an RGB image).
    GifIndexedScreen indexed_;
    bool keepsColors_ = false;
    GifScreen screen_;
    GifScreenEntries entries_;
    uint64_t largestFrame_ = 0;  // pixels of the largest frame, from the header's pass
    bool putsBack_ = false;      // a frame is disposed of by putting back what was under it
    std::vector<uint8_t> frame_, rowDone_;
    GifImageFacts facts_{};  // of the frame being drawn
    bool ready_ = false;       // a frame is drawn and not yet given
    pw_result drawn_ = PW_OK;  // how its pixels ended: PW_OK, or a partial frame's failure
    char drawnReason_[256] = "";
};

}  // namespace pwcore
