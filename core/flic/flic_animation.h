// SPDX-License-Identifier: MIT
// A flic being written, which the kit's writer and the core's share: frames are encoded
// as they come, each against the one before, and gathered in memory, as the header that
// comes first counts them and gives the whole size; the ring frame back to the first
// picture closes the file. Internal to the core.
#pragma once

#include <array>
#include <cstdint>

#include "flic/flic_encode.h"

namespace pwcore::flic {

using Palette = std::array<Rgb, 256>;

class Animation {
public:
    // The most bytes of frames that a header's 32-bit file size leaves room for.
    static constexpr uint64_t kMostBodyBytes = 0xFFFFFFFFu - 128u;
    static constexpr uint32_t kMostFrames = 65535;

    // Sizes the pictures for frames of width x height (both from 1); throws std::bad_alloc.
    void start(bool flc, uint16_t width, uint16_t height);

    bool flc() const { return flc_; }
    uint16_t width() const { return width_; }
    uint16_t height() const { return height_; }
    uint32_t frames() const { return frames_; }

    // The next frame: beginFrame() gives it the colours of the frame before, which the
    // caller then changes where its own differ, and the caller fills its pixels (width x
    // height indices, top row first); addFrame() encodes it (throws std::bad_alloc).
    void beginFrame() { nowColors_ = lastColors_; }
    uint8_t* nextPixels() { return now_.data(); }
    Palette& nextColors() { return nowColors_; }
    void addFrame();
    // The frame added last once more: an empty frame (throws std::bad_alloc).
    void addRepeat();
    // Appends the ring frame, after at least one frame (throws std::bad_alloc).
    void addRing();

    // The frame chunks so far; the file is the header and then these.
    const Bytes& body() const { return body_; }
    // The 128-byte header of the whole file, showing each frame for delayMs.
    void header(uint32_t delayMs, uint8_t* out) const;

private:
    void append(const Bytes* before, const Rgb* colorsBefore, const Bytes& now, const Rgb* colorsNow);
    uint16_t wholePicture(const Picture& now);
    uint16_t smallerDelta(const Picture& before, const Picture& now);
    uint16_t changedPicture(const Picture& before, const Picture& now);
    Picture pictureOf(const Bytes& pixels) const { return {pixels.data(), width_, height_}; }

    bool flc_ = false;
    uint16_t width_ = 0, height_ = 0;
    uint32_t frames_ = 0;
    // Pictures of width x height indices and palettes in the file's components.
    Bytes first_, last_, now_;
    Palette firstColors_{}, lastColors_{}, nowColors_{};
    Bytes body_;
    uint32_t secondFrame_ = 0;  // where the second frame starts in body_
    Bytes colors_, picture_, trial_;  // one frame's sub-chunk data
    Bytes rowFlags_;                  // which rows of the frame changed
};

}  // namespace pwcore::flic
