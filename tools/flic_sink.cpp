// SPDX-License-Identifier: MIT
#include "flic_sink.h"

#include <array>
#include <cctype>
#include <cerrno>

#include "core_picture.h"
#include "report.h"

namespace {

// The frames of a flic are buffers of the window's size at most.
constexpr uint64_t kMostFramePixels = 256u * 1024u * 1024u;

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string sizeText(uint32_t width, uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Which 8-bit components an FLI's 6 bits hold exactly (v * 255 / 63 for some v).
constexpr std::array<bool, 256> makeSixBitExact() {
    std::array<bool, 256> exact{};
    for (int v = 0; v < 64; ++v) exact[static_cast<size_t>(v * 255 / 63)] = true;
    return exact;
}
constexpr std::array<bool, 256> kSixBitExact = makeSixBitExact();

bool sixBitColors(const pw_image* image) {
    uint32_t count = 0;
    const pw_color* palette = pw_image_palette(image, &count);
    for (uint32_t i = 0; i < count; ++i)
        if (!kSixBitExact[palette[i].red] || !kSixBitExact[palette[i].green] || !kSixBitExact[palette[i].blue])
            return false;
    return true;
}

}  // namespace

bool isFlicName(const std::string& path) {
    const std::string lower = lowerCase(path);
    return lower.size() > 4 && (lower.ends_with(".fli") || lower.ends_with(".flc"));
}

FlicSink::FlicSink(const std::string& out, const Options& o, uint32_t delayMs)
    : out_(out), fli_(lowerCase(out).ends_with(".fli")), round_(o.roundColors), delayMs_(delayMs) {}

FlicSink::~FlicSink() { pw_writer_free(writer_); }

bool FlicSink::begin(uint32_t width, uint32_t height, std::string& why) {
    const bool fits = width <= 0xFFFF && height <= 0xFFFF && uint64_t{width} * height <= kMostFramePixels;
    const pw_write_options options{0, round_ ? 1 : 0};
    if (!fits || pw_writer_create(&writer_, fli_ ? PW_FORMAT_FLI : PW_FORMAT_FLC) != PW_OK ||
        pw_writer_set_options(writer_, &options) != PW_OK || pw_writer_set_path(writer_, out_.c_str()) != PW_OK) {
        why = "is " + sizeText(width, height) + ", larger than a flic can be";
        return false;
    }
    width_ = width;
    height_ = height;
    if (fli_ && (width != 320 || height != 200))
        warn(out_, "is " + sizeText(width, height) + "; the programs of FLI's time expect 320 x 200");
    return true;
}

bool FlicSink::add(const std::string& frame, const pw_image* image, std::string& why) {
    const uint32_t width = pw_image_width(image), height = pw_image_height(image);
    if (!writer_) {
        if (!begin(width, height, why)) return false;
        firstFrame_ = frame;
    }
    if (width != width_ || height != height_) {
        why = "is " + sizeText(width, height) + ", but " + firstFrame_ + " is " + sizeText(width_, height_) +
              "; the frames of a flic share one size";
        return false;
    }
    const bool rounds = fli_ && !sixBitColors(image);
    if (rounds && !round_) {
        why = "has colours that FLI's 6 bits cannot hold exactly (--round-colors takes the nearest)";
        return false;
    }
    if (pw_writer_add(writer_, image, delayMs_) != PW_OK) {
        why = "cannot be added: the flic grew past what memory or the format holds";
        return false;
    }
    if (rounds) warn(frame, "its colours were rounded to the nearest 6-bit colours");
    return true;
}

bool FlicSink::finish(std::string& why) {
    errno = 0;
    if (writer_ && pw_writer_finish(writer_) == PW_OK) return true;
    why = notWritten(out_, errno);
    return false;
}
