// pwtool convert IN.gif OUT.flc: an animated GIF's frames, composed as a viewer shows
// them, and its delays. A flic has one speed: each frame is repeated as many times as
// its delay holds the greatest common divisor of all the delays, and a repeated frame
// costs an empty frame.
#include <numeric>

#include "flic_command.h"
#include "flic_sink.h"
#include "gif_frames.h"
#include "report.h"
#include "std_streams.h"
#include "tool_program.h"

namespace {

uint32_t commonDelay(const GifFrames& gif) {
    uint32_t common = 0;
    for (int k = 0; k < gif.count(); ++k) common = std::gcd(common, gif.delay(k));
    return common;
}

// The frames of the flic: each GIF frame once under --delay, else its share of the delays.
uint64_t flicFrames(const GifFrames& gif, uint32_t common) {
    if (common == 0) return static_cast<uint64_t>(gif.count());
    uint64_t frames = 0;
    for (int k = 0; k < gif.count(); ++k) frames += gif.delay(k) / common;
    return frames;
}

// Puts width x height indices, top row first, in the active buffer.
void showIndices(const std::vector<uint8_t>& indices, int width, int height) {
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pwState.bits + static_cast<uint32_t>(pwState.maxY - y) * pwState.stride;
        const uint8_t* in = indices.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        std::copy(in, in + width, row);
    }
}

int writeFrames(GifFrames& gif, FlicSink& sink, const std::string& in, uint32_t common, std::string& why) {
    std::vector<uint8_t> indices;
    PwColorTable table;
    for (int k = 0; k < gif.count(); ++k) {
        if (!gif.next(indices, table, why)) return fail(in, why);
        showIndices(indices, gif.width(), gif.height());
        const uint32_t repeats = common ? gif.delay(k) / common : 1;
        for (uint32_t r = 0; r < repeats; ++r)
            if (!sink.add("frame " + std::to_string(k + 1), gif.width(), gif.height(), table, why))
                return fail(in, "frame " + std::to_string(k + 1) + " " + why);
    }
    return kExitDone;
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
    GifFrames gif;
    if (!gif.open(path, why)) return fail(inputName(in), why + "; a flic is made from an animated GIF");
    const uint32_t common = o.delayGiven ? 0 : commonDelay(gif);
    if (flicFrames(gif, common) > kPwFlicMaxFrames)
        return fail(inputName(in), "its delays need more frames than a flic holds at one speed (--delay MS "
                                   "shows each frame once)");
    ToolProgram program(o.depth, false);
    const int16_t buffer = pwBufferCreate(static_cast<uint16_t>(gif.width()), static_cast<uint16_t>(gif.height()));
    if (buffer < 0 || pwBufferOpen(buffer) != PW_OK) return fail(inputName(in), "too large to show");
    FlicSink sink(out, o, o.delayGiven ? static_cast<uint32_t>(o.delayMs) : common * 10);
    const int written = writeFrames(gif, sink, inputName(in), common, why);
    pwBufferFree(buffer);
    if (written != kExitDone) return written;
    return sink.finish(why) ? kExitDone : fail(out, why);
}
