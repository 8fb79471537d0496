// SPDX-License-Identifier: MIT
#include "gif_input.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core_commands.h"
#include "core_picture.h"
#include "input_bytes.h"
#include "json_text.h"
#include "options.h"
#include "reader_limits.h"
#include "report.h"
#include "std_streams.h"

namespace {

struct ReaderFree {
    void operator()(pw_reader* reader) const { pw_reader_free(reader); }
};
using Reader = std::unique_ptr<pw_reader, ReaderFree>;

// A GIF's screen is held as one of the window's buffers.
constexpr uint64_t kMostScreenPixels = 256u * 1024u * 1024u;

// The sub-blocks that start at at; false when they run past the end. Past them, at is
// after the block terminator; first gets the first sub-block's offset (0 when none).
bool skipSubBlocks(const std::vector<uint8_t>& bytes, size_t& at, size_t* first = nullptr) {
    if (first) *first = 0;
    while (at < bytes.size()) {
        const size_t length = bytes[at];
        if (length == 0) {
            ++at;
            return true;
        }
        if (first && *first == 0) *first = at;
        if (length + 1 > bytes.size() - at) return false;
        at += length + 1;
    }
    return false;
}

// An application extension's loop block (id "NETSCAPE2.0" or "ANIMEXTS1.0", then a
// sub-block of 3 bytes: 1 and the count of repeats): the times played, or none.
std::optional<uint32_t> loopsOfApplication(const std::vector<uint8_t>& bytes, size_t block) {
    if (block + 12 > bytes.size() || bytes[block] != 11) return std::nullopt;
    const uint8_t* id = bytes.data() + block + 1;
    if (std::memcmp(id, "NETSCAPE2.0", 11) != 0 && std::memcmp(id, "ANIMEXTS1.0", 11) != 0) return std::nullopt;
    const size_t sub = block + 12;
    if (sub + 4 > bytes.size() || bytes[sub] != 3 || bytes[sub + 1] != 1) return std::nullopt;
    const uint32_t repeats = bytes[sub + 2] | bytes[sub + 3] << 8;
    return repeats == 0 ? 0 : repeats + 1;
}

// The reader of the GIF in bytes, its header read into info; null, with why, when the
// core does not read it.
Reader openGif(const std::vector<uint8_t>& bytes, pw_info& info, std::string& why) {
    pw_reader* made = nullptr;
    if (pw_reader_create(&made) != PW_OK) {
        why = "cannot be read as GIF: no memory";
        return nullptr;
    }
    Reader reader(made);
    // One picture is decoded over and over: the frames' sum is no measure of the memory.
    const pw_limits limits = readerLimits({0, 0, 0, 0, UINT64_MAX});
    if (pw_reader_set_limits(made, &limits) != PW_OK || pw_reader_set_memory(made, bytes.data(), bytes.size()) != PW_OK ||
        pw_reader_info(made, &info) != PW_OK) {
        std::string reason = pw_reader_error(made);
        if (reason.starts_with("GIF: ")) reason.erase(0, 5);
        why = "cannot be read as GIF: " + reason;
        return nullptr;
    }
    if (info.format != PW_FORMAT_GIF) {
        why = "cannot be read as GIF: Data is not in GIF format";
        return nullptr;
    }
    if (uint64_t{info.width} * info.height > kMostScreenPixels) {
        why = "cannot be read as GIF: a screen of " + std::to_string(info.width) + " x " + std::to_string(info.height) +
              " pixels";
        return nullptr;
    }
    return reader;
}

// The next frame as the screen shows it, into frame; false, with why, when it cannot be.
bool nextFrame(pw_reader* reader, CoreImage& frame, uint32_t& delayMs, long number, std::string& why) {
    pw_image* image = frame.release();
    const pw_result result = pw_reader_next(reader, &image, &delayMs);
    frame.reset(image);
    if (result == PW_OK && image) return true;
    std::string reason = pw_reader_error(reader);
    if (reason.starts_with("GIF: ")) reason.erase(0, 5);
    why = "frame " + std::to_string(number) + " cannot be shown" + (reason.empty() ? "" : ": " + reason);
    return false;
}

// The delays of every frame, as the reader tells them before decoding any; false, with
// why, when it cannot.
bool delaysOf(pw_reader* reader, const pw_info& info, std::vector<uint32_t>& delays, std::string& why) {
    delays.assign(info.frames, 0);
    if (pw_reader_delays(reader, delays.data(), info.frames) == PW_OK) return true;
    why = std::string("cannot be read as GIF: ") + pw_reader_error(reader);
    return false;
}

std::string loopsText(uint32_t loops) {
    if (loops == 0) return "loops forever";
    return loops == 1 ? "plays once" : "plays " + std::to_string(loops) + " times";
}

// The writer of a GIF to out (a file, or standard output for "-") that plays loops times,
// its frames coded on the threads --jobs asks for.
bool openGifWriter(CoreWriter& writer, const std::string& out, uint32_t loops, long jobs, std::string& why) {
    return writer.open(OutputFormat::Gif, out, out == "-", why) && writer.setLoops(loops, why) &&
           writer.setThreads(static_cast<unsigned>(jobs), why);
}

int finishGifWriter(CoreWriter& writer, const std::string& out) {
    std::vector<uint8_t> made;
    std::string why;
    if (!writer.finish(out == "-" ? &made : nullptr, why)) return fail(outputName(out), why);
    return out == "-" ? writeToStandardOutput(made, out) : kExitDone;
}

// Every frame of the GIF into a GIF: each at its own delay, or at --delay; played as
// often as the GIF is, or --loop times.
int gifOfGif(const Options& o, const std::string& in, const std::string& out, pw_reader* reader, const pw_info& info,
             uint32_t loops) {
    CoreWriter writer;
    std::string why;
    if (!openGifWriter(writer, out, o.loopGiven ? static_cast<uint32_t>(o.loops) : loops, o.jobs, why))
        return fail(outputName(out), why);
    Progress progress(inputName(in), info.frames);
    CoreImage frame;
    for (uint32_t k = 1; k <= info.frames; ++k) {
        uint32_t delay = 0;
        if (!nextFrame(reader, frame, delay, k, why)) {
            progress.end();
            return fail(inputName(in), why);
        }
        if (!writer.add(frame.get(), o.delayGiven ? gifDelayMs(o.delayMs) : delay, why)) {
            progress.end();
            return fail(outputName(out), why);
        }
        progress.at(k);
    }
    return finishGifWriter(writer, out);
}

}  // namespace

bool isGifBytes(const std::vector<uint8_t>& bytes) {
    return pw_format_detect(bytes.data(), bytes.size(), PW_DETECT_READER) == PW_FORMAT_GIF;
}

uint32_t gifLoops(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 13) return 1;
    size_t at = 13;
    if (bytes[10] & 0x80) at += size_t{3} << ((bytes[10] & 7) + 1);
    while (at < bytes.size()) {
        const uint8_t introducer = bytes[at++];
        if (introducer == 0x21) {
            if (at >= bytes.size()) return 1;
            const bool application = bytes[at++] == 0xFF;
            if (application)
                if (const std::optional<uint32_t> loops = loopsOfApplication(bytes, at)) return *loops;
            if (application && at < bytes.size()) at += size_t{bytes[at]} + 1;
            if (!skipSubBlocks(bytes, at)) return 1;
        } else if (introducer == 0x2C) {
            if (at + 9 > bytes.size()) return 1;
            const uint8_t flags = bytes[at + 8];
            at += 9 + ((flags & 0x80) ? size_t{3} << ((flags & 7) + 1) : 0) + 1;  // and the code size
            if (!skipSubBlocks(bytes, at)) return 1;
        } else {
            return 1;
        }
    }
    return 1;
}

bool gifInfo(const std::string& file, bool json, const std::vector<uint8_t>& bytes, std::string& shown,
             std::string& why) {
    pw_info info{};
    const Reader reader = openGif(bytes, info, why);
    std::vector<uint32_t> delays;
    if (!reader || !delaysOf(reader.get(), info, delays, why)) return false;
    uint64_t total = 0;
    for (const uint32_t delay : delays) total += delay;
    const uint32_t loops = gifLoops(bytes);
    if (json) {
        shown = "{\"name\": " + jsonString(file) + ", \"format\": \"gif\", \"width\": " + std::to_string(info.width) +
                ", \"height\": " + std::to_string(info.height) + ", \"frames\": " + std::to_string(info.frames) +
                ", \"loops\": " + std::to_string(loops) + ", \"total_ms\": " + std::to_string(total) + "}";
        return true;
    }
    shown = file.substr(file.rfind('/') + 1) + "\n" + std::to_string(info.width) + "x" + std::to_string(info.height) +
            " pixels (screen)\n" + asFrames(info.frames) + "\n" + loopsText(loops) + "\ntotal time " +
            std::to_string(total) + " ms";
    return true;
}

uint32_t gifDelayMs(long ms) {
    // A GIF holds hundredths of a second: the nearest.
    return static_cast<uint32_t>((ms + 5) / 10 * 10);
}

std::optional<bool> gifOrUnknownInfo(const std::string& file, bool json, const std::vector<uint8_t>& bytes,
                                     std::string& shown, std::string& why) {
    if (isGifBytes(bytes)) return gifInfo(file, json, bytes, shown, why);
    if (kindOfBytes(bytes, why) == InputKind::Unknown) return false;
    return std::nullopt;
}

CoreImage gifFrame(const std::vector<uint8_t>& bytes, long number, std::string& why) {
    pw_info info{};
    const Reader reader = openGif(bytes, info, why);
    if (!reader) return nullptr;
    if (number > static_cast<long>(info.frames)) {
        why = "--frame " + std::to_string(number) + " is past the last frame; the file has " + asFrames(info.frames);
        return nullptr;
    }
    CoreImage frame;
    for (long k = 1; k <= number; ++k) {
        uint32_t delay = 0;
        if (!nextFrame(reader.get(), frame, delay, k, why)) return nullptr;
    }
    return frame;
}

int gifOfPicture(const Options& o, const pw_image* image, const std::string& out) {
    CoreWriter writer;
    std::string why;
    if (!openGifWriter(writer, out, static_cast<uint32_t>(o.loops), o.jobs, why) ||
        !writer.add(image, o.delayGiven ? gifDelayMs(o.delayMs) : 0, why))
        return fail(outputName(out), why);
    return finishGifWriter(writer, out);
}

int convertGif(const Options& o, const std::string& in, const std::string& out, OutputFormat format,
               const std::vector<uint8_t>& bytes) {
    std::string why;
    if (format != OutputFormat::Gif) {
        const CoreImage frame = gifFrame(bytes, o.frame, why);
        return frame ? writePicture(frame.get(), format, out) : fail(inputName(in), why);
    }
    if (o.frame != 1) return fail(inputName(in), kGifHoldsEveryFrame);
    pw_info info{};
    const Reader reader = openGif(bytes, info, why);
    if (!reader) return fail(inputName(in), why);
    return gifOfGif(o, in, out, reader.get(), info, gifLoops(bytes));
}

int framesOfGif(const std::string& in, const std::string& pattern, OutputFormat format, long count,
                const std::vector<uint8_t>& bytes) {
    pw_info info{};
    std::string why;
    const Reader reader = openGif(bytes, info, why);
    if (!reader) return fail(inputName(in), why);
    const long frames = info.frames;
    const long last = count < 0 || count > frames ? frames : count;
    Progress progress(inputName(in), last);
    CoreImage frame;
    for (long k = 1; k <= last; ++k) {
        uint32_t delay = 0;
        const std::string name = frameName(pattern, k);
        if (name.empty()) return fail(pattern, "the frame's name is too long");
        if (!nextFrame(reader.get(), frame, delay, k, why)) {
            progress.end();
            return fail(inputName(in), why);
        }
        if (!writeStill(frame.get(), format, name, nullptr, why)) {
            progress.end();
            return fail(name, why);
        }
        progress.at(k);
    }
    return kExitDone;
}
