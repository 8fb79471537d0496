// SPDX-License-Identifier: MIT
#include "core_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "../core/flic/flic_header.h"
#include "core_picture.h"
#include "flic_ahead.h"
#include "frame_saver.h"
#include "gif_input.h"
#include "input_bytes.h"
#include "report.h"
#include "std_streams.h"
#include "thumbnail_image.h"

namespace {

bool writeAll(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// A cut-off or damaged picture, written as far as it was decoded, is told as such.
void warnPartial(const std::string& in, const std::string& reason) {
    warn(inputName(in), reason.empty() ? "only part of the picture could be read" : "partly read: " + reason);
}

// The file ends before frame k though its header counts more.
std::string endsBefore(long k, long counted) {
    return "the file ends after " + asFrames(k - 1) + ", though its header counts " + std::to_string(counted);
}

// Decodes the next frame, k of the flic: true when it is there. A flic's first frame
// is shown as far as it was decoded, as the window's Open shows it; a later frame that
// is not there whole ends the flic, as the Frame command finds it. why: the first
// frame's refusal.
bool judged(Decoded decoded, const std::string& reason, const CoreFlic& flic, long k, const std::string& in,
            std::string& why) {
    if (decoded == Decoded::Shown) return true;
    if (decoded == Decoded::Partial && k == 1) {
        warnPartial(in, reason);
        return true;
    }
    const bool told = decoded == Decoded::Refused && !reason.empty() && (k == 1 || flic.strict());
    why = told ? "cannot be shown: " + reason : endsBefore(k, flic.frames());
    return false;
}

bool nextFrame(CoreFlic& flic, long k, const std::string& in, std::string& why) {
    std::string reason;
    const Decoded decoded = flic.next(reason);
    return judged(decoded, reason, flic, k, in, why);
}

// A deep-colour flic is refused whole at its first damaged frame: every frame through
// last is decoded before any is written. why: the refusal.
bool wholeThrough(const std::vector<uint8_t>& bytes, long last, const std::string& in, std::string& why) {
    CoreFlic flic;
    if (flic.open(bytes, why) != Decoded::Shown) return false;
    for (long k = 1; k <= last; ++k)
        if (!nextFrame(flic, k, in, why)) return false;
    return true;
}

// When each frame ends, in GIF's hundredths of a second, from the header's exact speed;
// each delay is the rounded end of its frame less the rounded end of the one before, so
// that no rounding adds up over the frames (the kit's flic-to-GIF clock counts so too).
class FrameClock {
public:
    FrameClock(uint64_t speed, uint64_t ticksPerSecond) : speed_(speed), ticks_(ticksPerSecond ? ticksPerSecond : 1) {}
    uint32_t nextDelayMs() {
        const uint64_t end = pwcore::flic::hundredthsAtEnd(speed_, ticks_, ++frames_);
        const uint64_t delay = end - end_;
        end_ = end;
        // The core's GIF writer stores ms / 10: whole hundredths pass through unchanged.
        return static_cast<uint32_t>(delay > 0xFFFF ? 0xFFFF : delay) * 10;
    }

private:
    uint64_t speed_, ticks_, frames_ = 0, end_ = 0;
};

// Every frame of the open flic, its first decoded already, into the writer; a flic
// that ends before its header's count is warned of, with the frames it held.
int addFlicFrames(CoreFlic& flic, CoreWriter& writer, const Options& o, const std::string& in,
                  const std::string& out) {
    // --delay: every frame for that long instead of the header's speed.
    FrameClock clock(o.delayGiven ? gifDelayMs(o.delayMs) : flic.speed(), o.delayGiven ? 1000 : flic.ticksPerSecond());
    Progress progress(inputName(in), flic.frames());
    const long last = static_cast<long>(flic.frames());
    // Beside the writer's threads, the frames are decoded ahead on one of their own.
    std::optional<FlicAhead> ahead;
    std::string why, reason;
    for (long k = 1; k <= last; ++k) {
        if (k > 1 && !judged(ahead ? ahead->next(reason) : flic.next(reason), reason, flic, k, in, why)) {
            progress.end();
            if (flic.strict()) return fail(inputName(in), why);
            warn(inputName(in), why);
            break;
        }
        const pw_image* frame = ahead ? ahead->frame() : flic.frame();
        // A deep-colour frame is fitted into its own 256 colours.
        const bool rgb = pw_image_kind(frame) == PW_PIXELS_RGB;
        const CoreImage fitted = rgb ? quantized(frame, o.dither) : nullptr;
        if (rgb && !fitted) return fail(outputName(out), "cannot be written: no memory to fit a frame");
        if (!writer.add(fitted ? fitted.get() : frame, clock.nextDelayMs(), why)) {
            progress.end();
            return fail(outputName(out), why);
        }
        progress.at(k);
        if (k == 1 && last > 1 && o.jobs != 1) ahead.emplace(flic, last);
    }
    return kExitDone;
}

// Decodes a still into picture: kExitDone, a partial picture warned of, or the refusal's status.
int decode(const std::string& in, const std::vector<uint8_t>& bytes, bool dither, CorePicture& picture,
           bool keepTrueColor = false) {
    std::string why;
    if (kindOfBytes(bytes, why) == InputKind::Unknown) return fail(inputName(in), why);
    switch (decodeStill(bytes, dither, picture, why, keepTrueColor)) {
        case Decoded::Shown: return kExitDone;
        case Decoded::Partial: warnPartial(in, why); return kExitDone;
        case Decoded::Refused: break;
    }
    return fail(inputName(in), why);
}

// BMP and PNG hold true colour: a true-colour picture goes into them as it is, unless
// fitting is asked for (--dither is a way of fitting, so it asks too).
bool keepsTrueColor(const Options& o, OutputFormat format) {
    return !o.fit && !o.dither && (format == OutputFormat::Bmp || format == OutputFormat::Png);
}

}  // namespace

int writeToStandardOutput(const std::vector<uint8_t>& bytes, const std::string& out) {
    std::string why;
    if (!flushStandardOutput(why)) return fail(outputName(out), why);
    if (!writeAll(STDOUT_FILENO, bytes.data(), bytes.size()))
        return fail(outputName(out), std::string("cannot be written: ") + std::strerror(errno));
    return kExitDone;
}

// Whole, or refused with the limit of the format that cannot hold it.
int writePicture(const pw_image* image, OutputFormat format, const std::string& out) {
    std::string why;
    if (out != "-") return writeStill(image, format, out, nullptr, why) ? kExitDone : fail(out, why);
    std::vector<uint8_t> bytes;
    if (!writeStill(image, format, {}, &bytes, why)) return fail(outputName(out), why);
    return writeToStandardOutput(bytes, out);
}

int convertStill(const Options& o, const std::string& in, const std::string& out, OutputFormat format,
                 const std::vector<uint8_t>& bytes) {
    std::string why;
    // A flic's GIF holds every frame, at the flic's speed.
    if (kindOfBytes(bytes, why) == InputKind::Flic)
        return format == OutputFormat::Gif ? gifOfFlic(o, in, out, bytes) : convertFlic(o, in, out, format, bytes);
    if (isGifBytes(bytes)) return convertGif(o, in, out, format, bytes);
    CorePicture picture;
    const bool keep = keepsTrueColor(o, format);
    const int decoded = decode(in, bytes, o.dither, picture, keep);
    if (decoded != kExitDone) return decoded;
    // PCX (8 bits) and GIF are indexed: a true-colour picture reaches them fitted.
    if (picture.trueColors > 256 && !keep)
        note(inputName(in), std::string("true colour fitted into 256 colours") + (o.dither ? ", dithered" : ""));
    if (o.frame != 1) return fail(inputName(in), "--frame applies to flics only");
    if (format == OutputFormat::Gif && (o.delayGiven || o.loopGiven)) return gifOfPicture(o, picture.image.get(), out);
    return writePicture(picture.image.get(), format, out);
}

int convertFile(const Options& o, const std::string& in, const std::string& out, OutputFormat format) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readInput(in, bytes, why)) return fail(inputName(in), why);
    return convertStill(o, in, out, format, bytes);
}

int thumbnailStill(const Options& o, const std::string& in, const std::string& out, OutputFormat format,
                   const std::vector<uint8_t>& bytes) {
    CorePicture picture;
    CoreFlic flic;
    const pw_image* image = nullptr;
    std::string why;
    CoreImage gif;
    if (kindOfBytes(bytes, why) == InputKind::Flic) {
        // A flic's first frame.
        if (flic.open(bytes, why) != Decoded::Shown || !nextFrame(flic, 1, in, why)) return fail(inputName(in), why);
        image = flic.frame();
    } else if (isGifBytes(bytes)) {
        // A GIF's first frame, as its screen shows it.
        gif = gifFrame(bytes, 1, why);
        if (!gif) return fail(inputName(in), why);
        image = gif.get();
    } else {
        // Averaged in the file's own colours, a true-colour one's unfitted.
        const int decoded = decode(in, bytes, false, picture, true);
        if (decoded != kExitDone) return decoded;
        image = picture.image.get();
    }
    // From the decoded picture's own sides, whatever they are.
    const ThumbnailSize to =
        thumbnailSize(pw_image_width(image), pw_image_height(image), static_cast<uint32_t>(o.size));
    const CoreImage thumb = thumbnailOf(image, to);
    if (!thumb) return fail(out, "cannot be written: no memory for the thumbnail");
    if (format != OutputFormat::Gif) return writePicture(thumb.get(), format, out);
    // GIF holds 256 colours: the thumbnail's are fitted.
    const CoreImage fitted = quantized(thumb.get(), false);
    if (!fitted) return fail(out, "cannot be written: no memory to fit the thumbnail");
    return writePicture(fitted.get(), format, out);
}

int convertFlic(const Options& o, const std::string& in, const std::string& out, OutputFormat format,
                const std::vector<uint8_t>& bytes) {
    CoreFlic flic;
    std::string why;
    if (flic.open(bytes, why) != Decoded::Shown) return fail(inputName(in), why);
    const long counted = flic.frames();
    if (o.frame > 1 && o.frame > counted)
        return fail(inputName(in), "--frame " + std::to_string(o.frame) + " is past the last frame; the file has " +
                                       asFrames(counted));
    for (long k = 1; k <= o.frame; ++k) {
        if (nextFrame(flic, k, in, why)) continue;
        if (k == 1) return fail(inputName(in), why);
        return fail(inputName(in), "frame " + std::to_string(o.frame) + " is not there: " + why);
    }
    return writePicture(flic.frame(), format, out);
}

int gifOfFlic(const Options& o, const std::string& in, const std::string& out, const std::vector<uint8_t>& bytes) {
    CoreFlic flic;
    std::string why;
    if (flic.open(bytes, why) != Decoded::Shown) return fail(inputName(in), why);
    if (flic.frames() == 0) return fail(inputName(in), "cannot be shown: it holds no frame");
    if (!nextFrame(flic, 1, in, why)) return fail(inputName(in), why);
    if (o.frame != 1) return fail(inputName(in), "--frame does not apply to a flic's GIF, which holds every frame");
    CoreWriter writer;
    if (!writer.open(OutputFormat::Gif, out, out == "-", why) || !writer.setLoops(static_cast<uint32_t>(o.loops), why) ||
        !writer.setThreads(static_cast<unsigned>(o.jobs), why))
        return fail(outputName(out), why);
    const int added = addFlicFrames(flic, writer, o, in, out);
    if (added != kExitDone) return added;
    std::vector<uint8_t> made;
    if (!writer.finish(out == "-" ? &made : nullptr, why)) return fail(outputName(out), why);
    return out == "-" ? writeToStandardOutput(made, out) : kExitDone;
}

std::optional<StillFacts> stillFacts(const std::string& in, const std::vector<uint8_t>& bytes, std::string& why) {
    const InputKind kind = kindOfBytes(bytes, why);
    if (kind == InputKind::Unknown) return std::nullopt;
    CorePicture picture;
    const Decoded decoded = decodeStill(bytes, false, picture, why);
    if (decoded == Decoded::Refused) return std::nullopt;
    if (decoded == Decoded::Partial) warnPartial(in, why);
    const char* format = kind == InputKind::Bmp ? "bmp" : kind == InputKind::Png ? "png" : "pcx";
    // A table the file does not hold whole: the colours the core read.
    uint32_t read = 0;
    pw_image_palette(picture.image.get(), &read);
    return StillFacts{format, static_cast<int>(pw_image_width(picture.image.get())),
                      static_cast<int>(pw_image_height(picture.image.get())),
                      picture.infoColors < 0 ? static_cast<int>(read) : picture.infoColors};
}

std::optional<FlicFacts> flicFacts(const std::vector<uint8_t>& bytes, std::string& why) {
    CoreFlic flic;
    if (flic.open(bytes, why) != Decoded::Shown) return std::nullopt;
    return FlicFacts{flic.ticksPerSecond() == 70, static_cast<uint16_t>(flic.width()),
                     static_cast<uint16_t>(flic.height()), static_cast<uint16_t>(flic.frames()), flic.speed()};
}

int framesOfFlic(const std::string& in, const std::string& pattern, OutputFormat format, long count,
                 unsigned workers, const std::vector<uint8_t>& bytes) {
    CoreFlic flic;
    std::string why;
    if (flic.open(bytes, why) != Decoded::Shown) return fail(inputName(in), why);
    const long counted = flic.frames();
    const long last = count < 0 || count > counted ? counted : count;
    if (flic.strict() && !wholeThrough(bytes, last, in, why)) return fail(inputName(in), why);
    Progress progress(in, last);
    // Frames are decoded here, in order; the saver encodes and saves them, and whatever
    // ends the frames is told only once every frame before it is saved, as in one pass.
    FrameSaver saver(format, static_cast<unsigned>(std::min<long>(workers, std::max<long>(last, 1))),
                     size_t{flic.width()} * flic.height() * 3, progress);
    for (long k = 1; k <= last; ++k) {
        if (!nextFrame(flic, k, in, why)) {
            if (const int saved = saver.finish(); saved != kExitDone) return saved;
            progress.end();
            if (k == 1) return fail(inputName(in), why);
            warn(in, why);
            return kExitDone;
        }
        const std::string name = frameName(pattern, k);
        if (name.empty()) {
            const int saved = saver.finish();
            return saved != kExitDone ? saved : fail(pattern, "the frame's name is too long");
        }
        if (!saver.save(k, flic.frame(), name)) break;
    }
    return saver.finish();
}

std::string frameName(const std::string& pattern, long k) {
    char name[4096];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(name, sizeof name, pattern.c_str(), static_cast<int>(k));
#pragma GCC diagnostic pop
    return n < 0 || static_cast<size_t>(n) >= sizeof name ? std::string() : std::string(name);
}
