// SPDX-License-Identifier: MIT
// The FLI/FLC reader: the header's facts, then frame after frame drawn over the one
// before, each with the palette in force after it. Internal to the core.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "codec/codec.h"
#include "flic/flic_canvas.h"

namespace pwcore::flic {

using Colors = std::array<pw_color, 256>;

class FlicDecoder final : public Decoder {
public:
    pw_result readHeader(DecodeContext& ctx, pw_info& info) override;
    pw_result nextFrame(DecodeContext& ctx, pw_image& image, uint32_t& delayMs) override;
    pw_result rewind(DecodeContext& ctx) override;

private:
    // How one frame's sub-chunks went.
    enum class Drawn { whole, corrupt, truncated, unreadable };

    pw_result findFrame(DecodeContext& ctx, uint64_t& start, uint32_t& size);
    Drawn drawFrame(DecodeContext& ctx, uint64_t start, uint32_t size);
    Drawn drawSubChunks(DecodeContext& ctx, uint64_t first, uint64_t end, uint16_t count);
    Drawn drawSubChunk(Source& in, uint16_t type, uint64_t size);
    pw_result reportFrame(DecodeContext& ctx, Drawn drawn);
    // Ends the reader: this failure and its reason are what every later frame gets.
    pw_result stop(Failure& failure, pw_result code);
    void giveFrame(pw_image& image);

    const char* name_ = "FLI";
    uint32_t frames_ = 0;  // as the header counts them: the ring frame is none of them
    uint32_t delayMs_ = 0;
    Canvas canvas_;
    Colors palette_{};
    uint64_t next_ = 0;  // the next frame-level chunk
    uint32_t given_ = 0;
    // The image the last frame went into, as it was then: handed back with the mark
    // this reader left on it, it needs only the rows changed since.
    const pw_image* filled_ = nullptr;
    uint64_t fills_ = 0;
    std::string problem_;  // what went wrong in the frame being drawn
    pw_result stopped_ = PW_OK;
    std::string stoppedWhy_;
};

}  // namespace pwcore::flic
