// SPDX-License-Identifier: MIT
// The FLI/FLC reader: the header's facts, then frame after frame drawn over the one
// before, each with the palette in force after it; deep-colour FLC files (15, 16 or 24
// bits a pixel) give their frames as red, green and blue. Internal to the core.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "codec/codec.h"
#include "flic/flic_canvas.h"
#include "flic/flic_deep_canvas.h"

namespace pwcore::flic {

using Colors = std::array<pw_color, 256>;

class FlicDecoder final : public Decoder {
public:
    pw_result readHeader(DecodeContext& ctx, pw_info& info) override;
    pw_result nextFrame(DecodeContext& ctx, pw_image& image, uint32_t& delayMs) override;
    pw_result rewind(DecodeContext& ctx) override;

private:
    // How one frame's sub-chunks went; misplaced: a chunk of a kind that flics of this
    // depth do not hold, passed over.
    enum class Drawn { whole, corrupt, misplaced, truncated, unreadable };

    pw_result findFrame(DecodeContext& ctx, uint64_t& start, uint32_t& size);
    Drawn drawFrame(DecodeContext& ctx, uint64_t start, uint32_t size);
    Drawn drawSubChunks(DecodeContext& ctx, uint64_t first, uint64_t end, uint16_t count);
    void noteProblem(Drawn one, uint16_t type, uint16_t s);
    Drawn drawSubChunk(Source& in, uint16_t type, uint64_t size);
    Drawn drawIndexedSubChunk(ChunkIn& chunk, uint16_t type);
    Drawn drawDeepSubChunk(ChunkIn& chunk, uint16_t type);
    pw_result reportFrame(DecodeContext& ctx, Drawn drawn);
    // Ends the reader: this failure and its reason are what every later frame gets.
    pw_result stop(Failure& failure, pw_result code);
    pw_result allocatePicture(DecodeContext& ctx, uint32_t width, uint32_t height);
    void giveFrame(pw_image& image);
    void giveIndexedFrame(pw_image& image, bool holdsLast);
    void giveDeepFrame(pw_image& image, bool holdsLast);

    const char* name_ = "FLI";
    uint32_t frames_ = 0;  // as the header counts them: the ring frame is none of them
    uint32_t delayMs_ = 0;
    uint32_t depth_ = 8;  // 8, or 15, 16 or 24 for a deep-colour FLC
    Canvas canvas_;
    DeepCanvas deep_;  // the picture of a deep-colour flic, in place of canvas_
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
