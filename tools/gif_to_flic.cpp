// SPDX-License-Identifier: MIT
// pwtool convert IN.gif OUT.flc: an animated GIF's frames, composed as a viewer shows
// them, and its delays. A flic has one speed: each frame is repeated as many times as
// its delay holds the greatest common divisor of all the delays, and a repeated frame
// costs an empty frame.
#include <memory>
#include <numeric>

#include "flic_command.h"
#include "flic_sink.h"
#include "report.h"
#include "std_streams.h"
#include "tool_program.h"

namespace {

struct GifClose {
    void operator()(PwGifReader* gif) const { pwGifClose(gif); }
};
using Gif = std::unique_ptr<PwGifReader, GifClose>;

uint32_t commonDelay(const PwGifReader* gif) {
    uint32_t common = 0;
    for (uint16_t k = 0; k < pwGifFrames(gif); ++k) common = std::gcd(common, uint32_t{pwGifDelay(gif, k)});
    return common;
}

// The frames of the flic: each GIF frame once under --delay, else its share of the delays.
uint64_t flicFrames(const PwGifReader* gif, uint32_t common) {
    if (common == 0) return pwGifFrames(gif);
    uint64_t frames = 0;
    for (uint16_t k = 0; k < pwGifFrames(gif); ++k) frames += pwGifDelay(gif, k) / common;
    return frames;
}

std::string refusal(int16_t result) {
    return result == PW_GIF_TOO_MANY_COLORS ? "shows more than 256 colours" : "cannot be shown";
}

int writeFrames(PwGifReader* gif, FlicSink& sink, const std::string& in, uint32_t common, std::string& why) {
    PwColorTable table;
    for (uint16_t k = 0; k < pwGifFrames(gif); ++k) {
        const std::string frame = "frame " + std::to_string(k + 1);
        const int16_t result = pwGifNextFrame(gif, &table);
        if (result != PW_OK) return fail(in, frame + " " + refusal(result));
        const uint32_t repeats = common ? pwGifDelay(gif, k) / common : 1;
        for (uint32_t r = 0; r < repeats; ++r)
            if (!sink.add(frame, pwGifWidth(gif), pwGifHeight(gif), table, why)) return fail(in, frame + " " + why);
    }
    return kExitDone;
}

Gif openGif(const std::string& path, const std::string& name, int& status) {
    PwGifReader* gif = nullptr;
    const int16_t opened = pwGifOpen(path.c_str(), &gif);
    if (opened != PW_OK) {
        const std::string reason = *pwGifReadError() ? std::string(": ") + pwGifReadError() : std::string();
        status = fail(name, (opened == PW_CANNOT_OPEN ? "cannot be opened" : "cannot be read as GIF") + reason +
                                "; a flic is made from an animated GIF");
    }
    return Gif(gif);
}

}  // namespace

int convertGifToFlic(const Options& o) {
    const std::string& in = o.files[0];
    const std::string& out = o.files[1];
    if (out == "-") return usageError("a flic is written to a file, not standard output");
    StreamFiles streams;
    std::string why;
    const std::string path = streams.input(in, why);
    if (path.empty()) return fail(inputName(in), why);
    int status = kExitDone;
    const Gif gif = openGif(path, inputName(in), status);
    if (!gif) return status;
    const uint32_t common = o.delayGiven ? 0 : commonDelay(gif.get());
    if (flicFrames(gif.get(), common) > kPwFlicMaxFrames)
        return fail(inputName(in), "its delays need more frames than a flic holds at one speed (--delay MS "
                                   "shows each frame once)");
    ToolProgram program(o.depth, false);
    const int16_t buffer = pwBufferCreate(pwGifWidth(gif.get()), pwGifHeight(gif.get()));
    if (buffer < 0 || pwBufferOpen(buffer) != PW_OK) return fail(inputName(in), "too large to show");
    FlicSink sink(out, o, o.delayGiven ? static_cast<uint32_t>(o.delayMs) : common * 10);
    const int written = writeFrames(gif.get(), sink, inputName(in), common, why);
    pwBufferFree(buffer);
    if (written != kExitDone) return written;
    return sink.finish(why) ? kExitDone : fail(out, why);
}
