// SPDX-License-Identifier: MIT
#include "flic_sink.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core_picture.h"
#include "flic_command.h"
#include "report.h"

namespace {

// The frames of a flic are buffers of the window's size at most.
constexpr uint64_t kMostFramePixels = 256u * 1024u * 1024u;

std::string lowerCase(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be in a plain char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string sizeText(uint32_t width, uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// The ways programs widen a 6-bit component v to 8 bits: the kit's (which the core's
// FLI reader and writer use), the one that repeats the top bits, and the plain shift.
constexpr uint8_t widened(int way, int v) {
    return static_cast<uint8_t>(way == 0 ? v * 255 / 63 : way == 1 ? (v << 2) | (v >> 4) : v << 2);
}
constexpr int kWidenings = 3;

// For each way, the 6-bit value that widens to each 8-bit component, or -1.
using Narrowings = std::array<std::array<int8_t, 256>, kWidenings>;
constexpr Narrowings makeNarrowings() {
    Narrowings n{};
    for (auto& way : n) way.fill(-1);
    for (int way = 0; way < kWidenings; ++way)
        for (int v = 0; v < 64; ++v) n[static_cast<size_t>(way)][widened(way, v)] = static_cast<int8_t>(v);
    return n;
}
constexpr Narrowings kNarrowings = makeNarrowings();

// The colour as the kit widens the 6-bit colour it is one way of widening (its three
// channels the same way); false when it is none.
bool asKitSixBit(pw_color& c) {
    for (const auto& way : kNarrowings) {
        const int r = way[c.red], g = way[c.green], b = way[c.blue];
        if (r < 0 || g < 0 || b < 0) continue;
        c = {widened(0, r), widened(0, g), widened(0, b)};
        return true;
    }
    return false;
}

// The image with each colour that is a widened 6-bit colour set to the kit's widening
// of it, so that the writer takes it as exact; exact tells whether every colour was.
CoreImage withKitSixBitColors(const pw_image* image, bool& exact) {
    uint32_t count = 0;
    const pw_color* palette = pw_image_palette(image, &count);
    std::vector<pw_color> colors(palette, palette + count);
    exact = true;
    for (pw_color& c : colors) exact = asKitSixBit(c) && exact;
    const uint32_t width = pw_image_width(image), height = pw_image_height(image);
    pw_image* made = nullptr;
    if (pw_image_create(&made, PW_PIXELS_INDEXED, width, height) != PW_OK) return nullptr;
    CoreImage copy(made);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(pw_image_pixels(made) + size_t{y} * pw_image_stride(made),
                    pw_image_const_pixels(image) + size_t{y} * pw_image_stride(image), width);
    if (pw_image_set_palette(made, colors.data(), count) != PW_OK) return nullptr;
    return copy;
}

}  // namespace

bool isFlicName(const std::string& path) {
    const std::string lower = lowerCase(path);
    // The length test refuses a bare ".fli" or ".flc".
    return lower.size() > 4 && (lower.ends_with(".fli") || lower.ends_with(".flc"));
}

bool isFliName(const std::string& path) { return lowerCase(path).ends_with(".fli"); }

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
    bool exact = true;
    const CoreImage sixBit = fli_ && pw_image_kind(image) == PW_PIXELS_INDEXED ? withKitSixBitColors(image, exact)
                                                                                 : nullptr;
    if (!exact && !round_) {
        why = "has colours that FLI's 6 bits cannot hold exactly (--round-colors takes the nearest)";
        return false;
    }
    if (pw_writer_add(writer_, sixBit ? sixBit.get() : image, delayMs_) != PW_OK) {
        why = "cannot be added: the flic grew past what memory or the format holds";
        return false;
    }
    if (!exact && rounded_++ == 0) firstRounded_ = frame;
    return true;
}

bool FlicSink::repeat(std::string& why) {
    if (writer_ && pw_writer_repeat(writer_, delayMs_) == PW_OK) return true;
    why = "cannot be added: the flic grew past what memory or the format holds";
    return false;
}

bool FlicSink::finish(std::string& why) {
    errno = 0;
    if (writer_ && pw_writer_finish(writer_) == PW_OK) {
        if (rounded_ > 0)
            warn(out_, "the colours of " + asFrames(rounded_) + " (the first " + firstRounded_ +
                           ") were rounded to the nearest 6-bit colours");
        return true;
    }
    why = notWritten(out_, errno);
    return false;
}
