// SPDX-License-Identifier: MIT
#include "core_commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core_picture.h"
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

// When each frame ends, in GIF's hundredths of a second, from the header's exact speed;
// each delay is the rounded end of its frame less the rounded end of the one before, so
// that no rounding adds up over the frames (as the kit's flic-to-GIF clock counts).
class FrameClock {
public:
    FrameClock(uint64_t speed, uint64_t ticksPerSecond) : speed_(speed), ticks_(ticksPerSecond ? ticksPerSecond : 1) {}
    uint32_t nextDelayMs() {
        ++frames_;
        const uint64_t end = (frames_ * speed_ * 200 + ticks_) / (2 * ticks_);
        const uint64_t delay = end - end_;
        end_ = end;
        // The core's GIF writer stores ms / 10: whole hundredths pass through unchanged.
        return static_cast<uint32_t>(delay > 0xFFFF ? 0xFFFF : delay) * 10;
    }

private:
    uint64_t speed_, ticks_, frames_ = 0, end_ = 0;
};

// Every frame of the open flic, its first decoded already, into the writer; none when a
// frame is not there whole (the program then tells what it makes of the file).
std::optional<int> addFlicFrames(CoreFlic& flic, CoreWriter& writer, const Options& o, const std::string& in,
                                 const std::string& out) {
    // --delay: every frame for that long instead of the header's speed.
    FrameClock clock(o.delayGiven ? gifDelayMs(o.delayMs) : flic.speed(), o.delayGiven ? 1000 : flic.ticksPerSecond());
    Progress progress(inputName(in), flic.frames());
    std::string why;
    for (long k = 1; k <= static_cast<long>(flic.frames()); ++k) {
        if (k > 1 && !flic.next()) {
            progress.end();
            return std::nullopt;
        }
        if (!writer.add(flic.frame(), clock.nextDelayMs(), why)) {
            progress.end();
            return fail(outputName(out), why);
        }
        progress.at(k);
    }
    return kExitDone;
}

// Decodes a still; none when the program is to decide, else the picture or a status.
// keepTrueColor: a true-colour picture stays unfitted.
std::optional<int> decode(const std::string& in, const std::vector<uint8_t>& bytes, bool dither,
                          CorePicture& picture, bool keepTrueColor = false) {
    std::string why;
    const InputKind kind = kindOfBytes(bytes, why);
    if (kind == InputKind::Unknown) return fail(inputName(in), why);
    if (kind == InputKind::Flic) return std::nullopt;
    switch (decodeStill(bytes, dither, picture, why, keepTrueColor)) {
        case Decoded::Shown: return kExitDone;
        case Decoded::Refused: return fail(inputName(in), why);
        case Decoded::Unsure: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

int writeToStandardOutput(const std::vector<uint8_t>& bytes, const std::string& out) {
    std::string why;
    if (!flushStandardOutput(why)) return fail(outputName(out), why);
    if (!writeAll(STDOUT_FILENO, bytes.data(), bytes.size()))
        return fail(outputName(out), std::string("cannot be written: ") + std::strerror(errno));
    return kExitDone;
}

int writePicture(const pw_image* image, OutputFormat format, const std::string& out) {
    std::string why;
    if (out != "-") return writeStill(image, format, out, nullptr, why) ? kExitDone : fail(out, why);
    std::vector<uint8_t> bytes;
    if (!writeStill(image, format, {}, &bytes, why)) return fail(outputName(out), why);
    return writeToStandardOutput(bytes, out);
}

std::optional<int> convertStill(const Options& o, const std::string& in, const std::string& out, OutputFormat format,
                                const std::vector<uint8_t>& bytes) {
    std::string why;
    // A flic's GIF holds every frame, at the flic's speed: the program writes it.
    if (kindOfBytes(bytes, why) == InputKind::Flic)
        return format == OutputFormat::Gif ? gifOfFlic(o, in, out, bytes) : convertFlic(o, in, out, format, bytes);
    if (isGifBytes(bytes)) return convertGif(o, in, out, format, bytes);
    CorePicture picture;
    const std::optional<int> decoded = decode(in, bytes, o.dither, picture);
    if (decoded != kExitDone) return decoded;
    // Every output is indexed: a true-colour picture reaches it fitted.
    if (picture.trueColors > 256)
        note(inputName(in), std::string("true colour fitted into 256 colours") + (o.dither ? ", dithered" : ""));
    if (o.frame != 1) return fail(inputName(in), "--frame applies to flics only");
    if (format == OutputFormat::Gif && (o.delayGiven || o.loopGiven)) return gifOfPicture(o, picture.image.get(), out);
    return writePicture(picture.image.get(), format, out);
}

std::optional<int> convertFile(const Options& o, const std::string& in, const std::string& out, OutputFormat format) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readInput(in, bytes, why)) return fail(inputName(in), why);
    return convertStill(o, in, out, format, bytes);
}

std::optional<int> thumbnailStill(const Options& o, const std::string& in, const std::string& out,
                                  const std::vector<uint8_t>& bytes) {
    CorePicture picture;
    CoreFlic flic;
    const pw_image* image = nullptr;
    std::string why;
    CoreImage gif;
    if (kindOfBytes(bytes, why) == InputKind::Flic) {
        // A flic's first frame.
        if (flic.open(bytes) != Decoded::Shown || !flic.next()) return std::nullopt;
        image = flic.frame();
    } else if (isGifBytes(bytes)) {
        // A GIF's first frame, as its screen shows it.
        gif = gifFrame(bytes, 1, why);
        if (!gif) return fail(inputName(in), why);
        image = gif.get();
    } else {
        // Averaged in the file's own colours, a true-colour one's unfitted.
        const std::optional<int> decoded = decode(in, bytes, false, picture, true);
        if (decoded != kExitDone) return decoded;
        image = picture.image.get();
    }
    const ThumbnailSize to = thumbnailSize(static_cast<int>(pw_image_width(image)),
                                           static_cast<int>(pw_image_height(image)), static_cast<int>(o.size));
    const CoreImage thumb = thumbnailOf(image, to);
    if (!thumb) return fail(out, "cannot be written: no memory for the thumbnail");
    return writePicture(thumb.get(), OutputFormat::Png, out);
}

std::optional<int> convertFlic(const Options& o, const std::string& in, const std::string& out, OutputFormat format,
                               const std::vector<uint8_t>& bytes) {
    CoreFlic flic;
    if (flic.open(bytes) != Decoded::Shown) return std::nullopt;
    const long counted = flic.frames();
    if (o.frame > 1 && o.frame > counted)
        return fail(inputName(in), "--frame " + std::to_string(o.frame) + " is past the last frame; the file has " +
                                       asFrames(counted));
    for (long k = 1; k <= o.frame; ++k)
        if (!flic.next()) return std::nullopt;
    return writePicture(flic.frame(), format, out);
}

std::optional<int> gifOfFlic(const Options& o, const std::string& in, const std::string& out,
                             const std::vector<uint8_t>& bytes) {
    CoreFlic flic;
    // A flic the window cannot open, or with no frame, is the program's to tell.
    if (flic.open(bytes) != Decoded::Shown || flic.frames() == 0 || !flic.next()) return std::nullopt;
    if (o.frame != 1) return fail(inputName(in), "--frame does not apply to a flic's GIF, which holds every frame");
    CoreWriter writer;
    std::string why;
    if (!writer.open(OutputFormat::Gif, out, out == "-", why) || !writer.setLoops(static_cast<uint32_t>(o.loops), why))
        return fail(outputName(out), why);
    const std::optional<int> added = addFlicFrames(flic, writer, o, in, out);
    if (added != kExitDone) return added;
    std::vector<uint8_t> made;
    if (!writer.finish(out == "-" ? &made : nullptr, why)) return fail(outputName(out), why);
    return out == "-" ? writeToStandardOutput(made, out) : kExitDone;
}

std::optional<StillFacts> stillFacts(const std::vector<uint8_t>& bytes) {
    std::string why;
    const InputKind kind = kindOfBytes(bytes, why);
    if (kind != InputKind::Bmp && kind != InputKind::Pcx && kind != InputKind::Png) return std::nullopt;
    CorePicture picture;
    if (decodeStill(bytes, false, picture, why) != Decoded::Shown || picture.infoColors < 0) return std::nullopt;
    const char* format = kind == InputKind::Bmp ? "bmp" : kind == InputKind::Png ? "png" : "pcx";
    return StillFacts{format, static_cast<int>(pw_image_width(picture.image.get())),
                      static_cast<int>(pw_image_height(picture.image.get())), picture.infoColors};
}

std::optional<FlicFacts> flicFacts(const std::vector<uint8_t>& bytes) {
    std::string why;
    if (kindOfBytes(bytes, why) != InputKind::Flic) return std::nullopt;
    CoreFlic flic;
    if (flic.open(bytes) != Decoded::Shown) return std::nullopt;
    return FlicFacts{flic.ticksPerSecond() == 70, static_cast<uint16_t>(flic.width()),
                     static_cast<uint16_t>(flic.height()), static_cast<uint16_t>(flic.frames()), flic.speed()};
}

std::optional<int> framesOfFlic(const std::string& in, const std::string& pattern, OutputFormat format, long count,
                                const std::vector<uint8_t>& bytes) {
    CoreFlic flic;
    if (flic.open(bytes) != Decoded::Shown) return std::nullopt;
    const long counted = flic.frames();
    const long last = count < 0 || count > counted ? counted : count;
    Progress progress(in, last);
    for (long k = 1; k <= last; ++k) {
        // A frame that is not there whole is the program's to tell, as it always was.
        if (!flic.next()) return std::nullopt;
        const std::string name = frameName(pattern, k);
        if (name.empty()) return fail(pattern, "the frame's name is too long");
        std::string why;
        if (!writeStill(flic.frame(), format, name, nullptr, why)) {
            progress.end();
            return fail(name, why);
        }
        progress.at(k);
    }
    return kExitDone;
}

std::string frameName(const std::string& pattern, long k) {
    char name[4096];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(name, sizeof name, pattern.c_str(), static_cast<int>(k));
#pragma GCC diagnostic pop
    return n < 0 || static_cast<size_t>(n) >= sizeof name ? std::string() : std::string(name);
}
