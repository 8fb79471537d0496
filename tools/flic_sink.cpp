// SPDX-License-Identifier: MIT
#include "flic_sink.h"

#include <cctype>

#include "report.h"
#include "tool_program.h"

namespace {

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string sizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

}  // namespace

bool isFlicName(const std::string& path) {
    const std::string lower = lowerCase(path);
    return lower.size() > 4 && (lower.ends_with(".fli") || lower.ends_with(".flc"));
}

FlicSink::FlicSink(const std::string& out, const Options& o, uint32_t delayMs)
    : out_(out), fli_(lowerCase(out).ends_with(".fli")), round_(o.roundColors), delayMs_(delayMs) {}

FlicSink::~FlicSink() {
    if (flic_) pwFlicEnd(flic_, false);
}

bool FlicSink::begin(int width, int height, std::string& why) {
    const uint16_t flags = static_cast<uint16_t>((fli_ ? 0 : PW_FLIC_FLC) | (round_ ? PW_FLIC_ROUND_COLORS : 0));
    const bool fits = width <= 0xFFFF && height <= 0xFFFF &&
                      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kPwMaxBufferBytes;
    if (!fits || pwFlicBegin(out_.c_str(), static_cast<uint16_t>(width), static_cast<uint16_t>(height), flags,
                             delayMs_, &flic_) != PW_OK) {
        why = "is " + sizeText(width, height) + ", larger than a flic can be";
        return false;
    }
    width_ = width;
    height_ = height;
    if (fli_ && (width != 320 || height != 200))
        warn(out_, "is " + sizeText(width, height) + "; the programs of FLI's time expect 320 x 200");
    return true;
}

bool FlicSink::add(const std::string& frame, int width, int height, const PwColorTable& table, std::string& why) {
    if (!flic_) {
        if (!begin(width, height, why)) return false;
        firstFrame_ = frame;
    }
    if (width != width_ || height != height_) {
        why = "is " + sizeText(width, height) + ", but " + firstFrame_ + " is " + sizeText(width_, height_) +
              "; the frames of a flic share one size";
        return false;
    }
    const uint16_t rounded = pwFlicRoundedFrames(flic_);
    const int16_t result = pwFlicAddFrame(flic_, &table);
    if (result == PW_FLIC_NOT_SIX_BIT) {
        why = "has colours that FLI's 6 bits cannot hold exactly (--round-colors takes the nearest)";
        return false;
    }
    if (result != PW_OK) {
        why = "cannot be added: the flic grew past what memory or the format holds";
        return false;
    }
    if (pwFlicRoundedFrames(flic_) != rounded) warn(frame, "its colours were rounded to the nearest 6-bit colours");
    return true;
}

bool FlicSink::finish(std::string& why) {
    PwFlicWriter* flic = flic_;
    flic_ = nullptr;
    return ToolProgram::wrote(pwFlicEnd(flic, true), out_, why);
}
