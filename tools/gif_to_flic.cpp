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

#include "../core/gif/gif_signature.h"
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

// The frames' pixels composed in all: the work of writing a flic of them, each compared
// with the one before, grows with the screen for every frame the GIF holds, so that a
// small file of thousands of frames on a large screen is refused rather than taking
// minutes (a frame shown again costs nothing: it is an empty flic frame).
constexpr uint64_t kMostComposedPixels = uint64_t{1} << 34;

// The flic's speed and each frame's repeats: each GIF frame once at --delay, else the
// speed that keeps the GIF's times; a line tells when none keeps them within half a delay.
FlicTiming timingFor(const Options& o, const std::vector<uint32_t>& delays, const std::string& in, bool fli) {
    FlicTiming timing;
    if (o.delayGiven) {
        timing.repeats.assign(delays.size(), 1);
        timing.frames = delays.size();
        return timing;
    }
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

bool isGif(const std::vector<uint8_t>& bytes) { return pwcore::gif::namesGifVersion(bytes.data(), bytes.size()); }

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

// Each frame as the screen shows it after it, with a palette of 256 entries (those no
// colour takes black), as a flic's frames hold it, into the sink as soon as it is decoded:
// once, then shown again for as many flic frames as its delay takes.
int writeFrames(pw_reader* reader, pw_image* screen, FlicSink& sink, const std::string& in, const FlicTiming& timing) {
    std::string why;
    for (size_t k = 0; k < timing.repeats.size(); ++k) {
        const std::string frame = "frame " + std::to_string(k + 1);
        pw_image* given = screen;
        const pw_result result = pw_reader_next(reader, &given, nullptr);
        if (result != PW_OK)
            return fail(in, frame + (result == PW_ERROR_COLORS ? " shows more than 256 colours" : " cannot be shown"));
        uint32_t count = 0;
        const pw_color* palette = pw_image_palette(screen, &count);
        std::vector<pw_color> colors(palette, palette + count);
        colors.resize(256, pw_color{0, 0, 0});
        if (pw_image_set_palette(screen, colors.data(), 256) != PW_OK) return fail(in, frame + " cannot be shown");
        if (!sink.add(frame, screen, why)) return fail(in, frame + " " + why);
        for (uint32_t r = 1; r < timing.repeats[k]; ++r)
            if (!sink.repeat(why)) return fail(in, frame + " " + why);
    }
    return kExitDone;
}

// Every frame's delay, told by the reader before any frame is decoded.
bool delaysOf(pw_reader* reader, const pw_info& info, std::vector<uint32_t>& delays) {
    delays.assign(info.frames, 0);
    return pw_reader_delays(reader, delays.data(), info.frames) == PW_OK;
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
    Reader reader = openGif(bytes, info, why);
    if (!reader) return fail(inputName(in), why);
    // The flic's one speed comes from all the delays, which the reader tells first; then
    // each frame goes to the flic as it is decoded, none held.
    std::vector<uint32_t> delays;
    if (!delaysOf(reader.get(), info, delays)) return fail(inputName(in), "cannot be read as GIF: " + gifReason(reader.get()));
    if (uint64_t{info.frames} * info.width * info.height > kMostComposedPixels)
        return fail(inputName(in), "its " + std::to_string(info.frames) + " frames on a " + std::to_string(info.width) +
                                       " x " + std::to_string(info.height) + " screen compose more than " +
                                       std::to_string(kMostComposedPixels >> 30) + " Gpx in all" + kFromAGif);
    const bool fli = isFliName(out);
    const FlicTiming timing = timingFor(o, delays, inputName(in), fli);
    if (timing.repeats.size() != delays.size() || timing.frames > kFlicMostFrames)
        return fail(inputName(in), "its delays need more frames than a flic holds at one speed (--delay MS "
                                   "shows each frame once)");
    const uint32_t speedMs = fli ? (timing.speed * 1000 + 35) / 70 : timing.speed;
    FlicSink sink(out, o, o.delayGiven ? static_cast<uint32_t>(o.delayMs) : speedMs);
    pw_image* screen = nullptr;
    if (pw_image_create(&screen, PW_PIXELS_INDEXED, info.width, info.height) != PW_OK)
        return fail(inputName(in), "too large to show");
    CoreImage owned(screen);
    const int written = writeFrames(reader.get(), screen, sink, inputName(in), timing);
    if (written != kExitDone) return written;
    // The ring frame back to the first picture draws that picture again: the reader's
    // screen and the frame are freed first, so that it takes their room.
    owned.reset();
    reader.reset();
    return sink.finish(why) ? kExitDone : fail(out, why);
}
