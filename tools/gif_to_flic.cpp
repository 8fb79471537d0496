// SPDX-License-Identifier: MIT
// pwtool convert IN.gif OUT.flc: an animated GIF's frames, composed as a viewer shows
// them by the core's reader, and its delays. A flic has one speed: each frame is repeated
// as many flic frames as the speed that gif_timing picks gives it, and a repeated frame
// costs an empty frame.
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core_picture.h"
#include "flic_command.h"
#include "flic_sink.h"
#include "gif_timing.h"
#include "input_bytes.h"
#include "reader_limits.h"
#include "report.h"
#include "std_streams.h"

namespace {

struct ReaderFree {
    void operator()(pw_reader* reader) const { pw_reader_free(reader); }
};
using Reader = std::unique_ptr<pw_reader, ReaderFree>;

constexpr const char* kFromAGif = "; a flic is made from an animated GIF";
// A GIF's screen is held as one of the window's buffers.
constexpr uint64_t kMostScreenPixels = 256u * 1024u * 1024u;

// A composed frame, kept as the rows where it differs from the frame before (most of
// an animation stays as it was), its palette and its delay in ms.
struct GifFrame {
    uint32_t top = 0;
    std::vector<uint8_t> rows;
    std::vector<pw_color> palette;
    uint32_t delay = 0;
};

// The flic's speed and each frame's repeats: each GIF frame once at --delay, else the
// speed that keeps the GIF's times; a line tells when none keeps them within half a delay.
FlicTiming timingFor(const Options& o, const std::vector<GifFrame>& frames, const std::string& in, bool fli) {
    FlicTiming timing;
    if (o.delayGiven) {
        timing.repeats.assign(frames.size(), 1);
        timing.frames = frames.size();
        return timing;
    }
    std::vector<uint32_t> delays;
    for (const GifFrame& f : frames) delays.push_back(f.delay);
    timing = flicTimingOf(delays, fli ? 70 : 1000);
    if (!timing.repeats.empty() && !timing.withinHalf)
        note(in, "no one flic speed keeps every frame's start within half its delay; the nearest, " +
                     std::to_string(fli ? (timing.speed * 1000 + 35) / 70 : timing.speed) + " ms a frame, is used");
    return timing;
}

// The core's reason in the words the tool has always told: without the format's name,
// and a frame outside the screen told by its number and the screen alone.
std::string gifReason(const pw_reader* reader) {
    std::string reason = pw_reader_error(reader);
    if (reason.starts_with("GIF: ")) reason.erase(0, 5);
    unsigned frame = 0, width = 0, height = 0;
    const char* at = std::strstr(reason.c_str(), ") lies outside the ");
    if (at && std::sscanf(reason.c_str(), "frame %u (", &frame) == 1 &&
        std::sscanf(at, ") lies outside the %u x %u screen", &width, &height) == 2)
        return "frame " + std::to_string(frame) + " lies outside the GIF's " + std::to_string(width) + " x " +
               std::to_string(height) + " screen";
    return reason;
}

bool isGif(const std::vector<uint8_t>& bytes) { return bytes.size() >= 4 && std::memcmp(bytes.data(), "GIF8", 4) == 0; }

// The reader of the GIF in bytes, its header read into info; null, with why, when the
// core does not take it as a GIF a flic can be made from.
Reader openGif(const std::vector<uint8_t>& bytes, pw_info& info, std::string& why) {
    pw_reader* made = nullptr;
    if (pw_reader_create(&made) != PW_OK) {
        why = "cannot be read as GIF: no memory";
        return nullptr;
    }
    Reader reader(made);
    // One picture is decoded over and over: the frames' sum is no measure of the memory.
    const pw_limits limits = readerLimits({0, 0, 0, 0, UINT64_MAX});
    const bool read = pw_reader_set_limits(made, &limits) == PW_OK &&
                      pw_reader_set_memory(made, bytes.data(), bytes.size()) == PW_OK &&
                      pw_reader_info(made, &info) == PW_OK;
    if (!isGif(bytes) || (read && info.format != PW_FORMAT_GIF))
        why = "cannot be read as GIF: Data is not in GIF format";
    else if (!read)
        why = "cannot be read as GIF: " + gifReason(made);
    else if (uint64_t{info.width} * info.height > kMostScreenPixels)
        why = "cannot be read as GIF: a screen of " + std::to_string(info.width) + " x " +
              std::to_string(info.height) + " pixels";
    else
        return reader;
    why += kFromAGif;
    return nullptr;
}

// The rows of image that differ from before, which then holds image's pixels.
void keepChangedRows(const pw_image* image, std::vector<uint8_t>& before, GifFrame& frame) {
    const size_t width = pw_image_width(image);
    const uint32_t height = pw_image_height(image);
    const auto row = [&](uint32_t y) { return pw_image_const_pixels(image) + size_t{y} * pw_image_stride(image); };
    const auto same = [&](uint32_t y) { return std::memcmp(row(y), before.data() + y * width, width) == 0; };
    uint32_t top = 0, bottom = height;
    while (top < bottom && same(top)) ++top;
    while (bottom > top && same(bottom - 1)) --bottom;
    frame.top = top;
    frame.rows.resize((bottom - top) * width);
    for (uint32_t y = top; y < bottom; ++y) {
        std::memcpy(frame.rows.data() + (y - top) * width, row(y), width);
        std::memcpy(before.data() + y * width, row(y), width);
    }
}

// The frames as the screen shows them after each, every palette of 256 entries (those
// no colour takes black), as a flic's frames hold them.
bool readFrames(pw_reader* reader, const pw_info& info, std::vector<GifFrame>& frames, std::string& why) {
    pw_image* made = nullptr;
    if (pw_image_create(&made, PW_PIXELS_INDEXED, info.width, info.height) != PW_OK) {
        why = "too large to show";
        return false;
    }
    const CoreImage screen(made);
    std::vector<uint8_t> before(size_t{info.width} * info.height, 0);
    for (;;) {
        uint32_t delayMs = 0;
        const pw_result result = pw_reader_next(reader, &made, &delayMs);
        if (result == PW_END) return true;
        if (result != PW_OK) {
            why = "frame " + std::to_string(frames.size() + 1) +
                  (result == PW_ERROR_COLORS ? " shows more than 256 colours" : " cannot be shown");
            return false;
        }
        GifFrame frame;
        uint32_t count = 0;
        const pw_color* palette = pw_image_palette(made, &count);
        frame.palette.assign(palette, palette + count);
        frame.palette.resize(256, pw_color{0, 0, 0});
        frame.delay = delayMs;
        keepChangedRows(made, before, frame);
        frames.push_back(std::move(frame));
    }
}

// The frames into the sink, each drawn over the one before on canvas.
int writeFrames(const std::vector<GifFrame>& frames, pw_image* canvas, FlicSink& sink, const std::string& in,
                const FlicTiming& timing) {
    const size_t width = pw_image_width(canvas);
    std::string why;
    for (size_t k = 0; k < frames.size(); ++k) {
        const GifFrame& f = frames[k];
        for (size_t y = 0; y * width < f.rows.size(); ++y)
            std::memcpy(pw_image_pixels(canvas) + (f.top + y) * pw_image_stride(canvas), f.rows.data() + y * width,
                        width);
        const std::string frame = "frame " + std::to_string(k + 1);
        if (pw_image_set_palette(canvas, f.palette.data(), 256) != PW_OK) return fail(in, frame + " cannot be shown");
        for (uint32_t r = 0; r < timing.repeats[k]; ++r)
            if (!sink.add(frame, canvas, why)) return fail(in, frame + " " + why);
    }
    return kExitDone;
}

}  // namespace

int convertGifToFlic(const Options& o) {
    const std::string& in = o.files[0];
    const std::string& out = o.files[1];
    if (out == "-") return usageError("a flic is written to a file, not standard output");
    if (const std::string over = delayBeyondField(o, isFliName(out), false); !over.empty()) return usageError(over);
    std::vector<uint8_t> bytes;
    std::string why;
    bool unopened = false;
    // The words of the GIF reader that the tool has always told for a file not there.
    if (!readInput(in, bytes, why, unopened))
        return fail(inputName(in), unopened ? std::string("cannot be opened: Failed to open given file") + kFromAGif : why);
    pw_info info{};
    const Reader reader = openGif(bytes, info, why);
    if (!reader) return fail(inputName(in), why);
    // Every frame is decoded once, before the first is written: the flic's one speed
    // comes from all the delays.
    std::vector<GifFrame> frames;
    if (!readFrames(reader.get(), info, frames, why)) return fail(inputName(in), why);
    const bool fli = isFliName(out);
    const FlicTiming timing = timingFor(o, frames, inputName(in), fli);
    if (timing.repeats.size() != frames.size() || timing.frames > kFlicMostFrames)
        return fail(inputName(in), "its delays need more frames than a flic holds at one speed (--delay MS "
                                   "shows each frame once)");
    const uint32_t speedMs = fli ? (timing.speed * 1000 + 35) / 70 : timing.speed;
    FlicSink sink(out, o, o.delayGiven ? static_cast<uint32_t>(o.delayMs) : speedMs);
    pw_image* canvas = nullptr;
    if (pw_image_create(&canvas, PW_PIXELS_INDEXED, info.width, info.height) != PW_OK)
        return fail(inputName(in), "too large to show");
    const CoreImage owned(canvas);
    // The rows kept of the first frame are those that differ from zeros.
    std::memset(pw_image_pixels(canvas), 0, size_t{pw_image_stride(canvas)} * info.height);
    const int written = writeFrames(frames, canvas, sink, inputName(in), timing);
    if (written != kExitDone) return written;
    return sink.finish(why) ? kExitDone : fail(out, why);
}
