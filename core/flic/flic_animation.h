// SPDX-License-Identifier: MIT
// A flic being written, which the kit's writer and the core's share: frames are encoded
// as they come, each against the one before, and gathered until the caller takes them
// (the header that comes first counts them and gives the whole size, so it is made
// last); the ring frame back to the first picture closes the file. One whole picture is
// held, the one before; the first stays as its compressed chunk until the ring frame.
// Internal to the core.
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

    // Sizes the picture before for frames of width x height (both from 1); throws
    // std::bad_alloc.
    void start(bool flc, uint16_t width, uint16_t height);

    bool flc() const { return flc_; }
    uint16_t width() const { return width_; }
    uint16_t height() const { return height_; }
    uint32_t frames() const { return frames_; }

    // The next frame: beginFrame() gives it the colours of the frame before, which the
    // caller then changes where its own differ; addFrame(now) encodes the caller's
    // picture of width x height where it lies (throws std::bad_alloc).
    void beginFrame() { nowColors_ = lastColors_; }
    Palette& nextColors() { return nowColors_; }
    void addFrame(const Picture& now);
    // Or the caller fills a picture of the animation's own (width x height indices, top
    // row first, made on the first call) and addFrame() encodes that.
    uint8_t* nextPixels();
    void addFrame() { addFrame(pictureOf(now_)); }
    // The frame added last once more: an empty frame (throws std::bad_alloc).
    void addRepeat();
    // Appends the ring frame, after at least one frame (throws std::bad_alloc); false,
    // with nothing appended, should the first picture's chunk not draw back whole.
    bool addRing();

    // The frame chunks made and not yet taken; the file is the header and then all of them.
    const Bytes& body() const { return body_; }
    // Marks the body's bytes as written out, which frees them.
    void takeBody();
    // The bytes of every frame chunk so far, taken or not.
    uint64_t bodySize() const { return taken_ + body_.size(); }
    // The 128-byte header of the whole file, showing each frame for delayMs.
    void header(uint32_t delayMs, uint8_t* out) const;

private:
    void append(const Picture* before, const Rgb* colorsBefore, const Picture& now, const Rgb* colorsNow);
    uint16_t wholePicture(const Picture& now);
    uint16_t smallerDelta(const Picture& before, const Picture& now);
    uint16_t changedPicture(const Picture& before, const Picture& now);
    void keepBefore(const Picture& now);
    Picture pictureOf(const Bytes& pixels) const { return {pixels.data(), width_, height_, width_}; }

    bool flc_ = false;
    uint16_t width_ = 0, height_ = 0;
    uint32_t frames_ = 0;
    // Pictures of width x height indices and palettes in the file's components: the
    // frame before, and the caller's own frame where it fills one (now_, the kit's).
    Bytes last_, now_;
    Palette firstColors_{}, lastColors_{}, nowColors_{};
    // The first picture's chunk data and type, drawn back for the ring frame.
    Bytes firstChunk_;
    uint16_t firstType_ = 0;
    Bytes body_;
    uint64_t taken_ = 0;        // bytes of the body taken before body_
    uint32_t secondFrame_ = 0;  // where the second frame starts in the body
    Bytes colors_, picture_, trial_;  // one frame's sub-chunk data
    Bytes rowFlags_;                  // which rows of the frame changed
};

}  // namespace pwcore::flic
