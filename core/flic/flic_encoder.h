// SPDX-License-Identifier: MIT
// The FLI/FLC writer: indexed frames of one size and one speed, each encoded against the
// one before as it is added; finish() adds the ring frame. Where the output can be
// written over (a path or memory) and no progress is asked for, each frame is written as
// it is made, after a header left blank, which finish() fills in; otherwise the frames
// gather in memory and finish() writes the file, telling of each frame. Internal to the
// core.
#pragma once

#include <vector>

#include "codec/codec.h"
#include "flic/flic_animation.h"

namespace pwcore::flic {

class FlicEncoder final : public Encoder {
public:
    explicit FlicEncoder(bool flc) : flc_(flc) {}
    pw_result add(EncodeContext& ctx, const pw_image& image, uint32_t delayMs) override;
    pw_result repeat(EncodeContext& ctx, uint32_t delayMs) override;
    pw_result finish(EncodeContext& ctx) override;

private:
    pw_result checkFrame(EncodeContext& ctx, const pw_image& image, uint32_t delayMs) const;
    pw_result checkTiming(EncodeContext& ctx, uint32_t delayMs) const;
    pw_result takeColors(EncodeContext& ctx, const pw_image& image);
    pw_result writeMade(EncodeContext& ctx);
    pw_result writeFrames(EncodeContext& ctx);
    pw_result finishWritten(EncodeContext& ctx);
    const char* name() const { return flc_ ? "FLC" : "FLI"; }

    bool flc_;
    bool started_ = false;
    bool streaming_ = false;  // frames go to the output as they are made
    uint32_t delayMs_ = 0;
    Animation animation_;
    std::vector<size_t> frameEnds_;  // where each frame ends in the animation's body
};

}  // namespace pwcore::flic
