// SPDX-License-Identifier: MIT
// The FLI/FLC writer: indexed frames of one size and one speed, each encoded against the
// one before as it is added; finish() adds the ring frame and writes the file. Internal
// to the core.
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
    void takePixels(const pw_image& image);
    pw_result writeFrames(EncodeContext& ctx);
    const char* name() const { return flc_ ? "FLC" : "FLI"; }

    bool flc_;
    bool started_ = false;
    uint32_t delayMs_ = 0;
    Animation animation_;
    std::vector<size_t> frameEnds_;  // where each frame ends in the animation's body
};

}  // namespace pwcore::flic
