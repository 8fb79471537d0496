// SPDX-License-Identifier: MIT
// One frame chunk of the writer, with the smallest picture chunk that makes it, and the
// file's header.
#include "flic/flic_animation.h"

#include <cstring>

#include "flic/flic_format.h"
#include "flic/flic_packets.h"
#include "flic/flic_whole_picture.h"

namespace pwcore::flic {

namespace {

// A sub-chunk, padded to an even size as players of the format expect.
void appendChunk(Bytes& out, uint16_t type, const Bytes& data) {
    const size_t padded = data.size() + (data.size() & 1);
    putLe32(out, static_cast<uint32_t>(kSubHeaderSize + padded));
    putLe16(out, type);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
}

bool samePicture(const Picture& a, const Picture& b) {
    for (int32_t y = 0; y < a.height; ++y)
        if (std::memcmp(a.row(y), b.row(y), a.width) != 0) return false;
    return true;
}

}  // namespace

void Animation::start(bool flc, uint16_t width, uint16_t height) {
    flc_ = flc;
    width_ = width;
    height_ = height;
    last_.resize(size_t{width} * height);
}

uint8_t* Animation::nextPixels() {
    now_.resize(size_t{width_} * height_);
    return now_.data();
}

// The frame just encoded becomes the one the next is encoded against.
void Animation::keepBefore(const Picture& now) {
    for (int32_t y = 0; y < height_; ++y) std::memcpy(last_.data() + static_cast<size_t>(y) * width_, now.row(y), width_);
}

void Animation::addFrame(const Picture& now) {
    const bool firstFrame = frames_ == 0;
    if (frames_ == 1) secondFrame_ = static_cast<uint32_t>(bodySize());
    const Picture before = pictureOf(last_);
    append(firstFrame ? nullptr : &before, firstFrame ? nullptr : lastColors_.data(), now, nowColors_.data());
    if (firstFrame) firstColors_ = nowColors_;
    keepBefore(now);
    lastColors_ = nowColors_;
    ++frames_;
}

void Animation::takeBody() {
    taken_ += body_.size();
    body_.clear();
}

void Animation::addRepeat() {
    if (frames_ == 1) secondFrame_ = static_cast<uint32_t>(bodySize());
    const size_t start = body_.size();
    body_.resize(start + kFrameHeaderSize);
    Bytes header;
    header.reserve(kFrameHeaderSize);
    putLe32(header, kFrameHeaderSize);
    putLe16(header, kFrameType);
    putLe16(header, 0);
    header.resize(kFrameHeaderSize);
    std::memcpy(body_.data() + start, header.data(), kFrameHeaderSize);
    ++frames_;
}

// The first picture is drawn back from its chunk only now, for the one frame that needs it.
bool Animation::addRing() {
    Bytes first;
    if (!drawWholePicture(firstType_, firstChunk_, width_, height_, first)) return false;
    if (frames_ == 1) secondFrame_ = static_cast<uint32_t>(bodySize());
    const Picture before = pictureOf(last_);
    append(&before, lastColors_.data(), pictureOf(first), firstColors_.data());
    return true;
}

// The smaller of a byte run and a copy of the whole picture. Some readers (ffmpeg's
// among them) take a copy only of rows of a multiple of 4 pixels; others get the byte run.
uint16_t Animation::wholePicture(const Picture& now) {
    encodeByteRun(now, picture_);
    if (now.width % 4 != 0 || picture_.size() <= size_t{now.width} * now.height) return kByteRun;
    encodeLiteral(now, picture_);
    return kLiteral;
}

// The smaller delta from before: in FLC the word delta and the line delta, which FLC
// readers take too and which costs less where lines change in a few pixels at their
// edges, both from one pass; FLI has the line delta alone. Gives 0 when neither can be had.
uint16_t Animation::smallerDelta(const Picture& before, const Picture& now) {
    const ChangedRows rows = findChangedRows(before, now, rowFlags_);
    const Deltas ok = encodeDeltas(before, now, rows, picture_, flc_ ? &trial_ : nullptr);
    if (ok.word && (!ok.line || trial_.size() < picture_.size())) {
        std::swap(picture_, trial_);
        return kDeltaWord;
    }
    return ok.line ? kDeltaByte : 0;
}

// The smallest of the delta from before, a byte run and a black frame; a byte run is
// tried only where the delta is larger than a byte run can be.
uint16_t Animation::changedPicture(const Picture& before, const Picture& now) {
    if (isAllBlack(now)) {
        picture_.clear();
        return kBlack;
    }
    const uint16_t deltaType = smallerDelta(before, now);
    if (deltaType != 0 && picture_.size() <= leastByteRun(now)) return deltaType;
    encodeByteRun(now, trial_);
    if (deltaType != 0 && picture_.size() <= trial_.size()) return deltaType;
    std::swap(picture_, trial_);
    return kByteRun;
}

// Appends the frame chunk that turns before (nullptr: nothing shown yet) into now.
void Animation::append(const Picture* before, const Rgb* colorsBefore, const Picture& now, const Rgb* colorsNow) {
    const size_t start = body_.size();
    body_.resize(start + kFrameHeaderSize);
    uint16_t chunks = 0;
    if (encodeColors(colorsBefore, colorsNow, colors_)) {
        appendChunk(body_, flc_ ? kColor256 : kColor64, colors_);
        ++chunks;
    }
    if (!before || !samePicture(*before, now)) {
        const uint16_t type = before ? changedPicture(*before, now) : wholePicture(now);
        appendChunk(body_, type, picture_);
        ++chunks;
        if (!before) {
            firstType_ = type;
            firstChunk_ = picture_;
        }
    }
    Bytes header;
    header.reserve(kFrameHeaderSize);
    putLe32(header, static_cast<uint32_t>(body_.size() - start));
    putLe16(header, kFrameType);
    putLe16(header, chunks);
    header.resize(kFrameHeaderSize);
    std::memcpy(body_.data() + start, header.data(), kFrameHeaderSize);
}

void Animation::header(uint32_t delayMs, uint8_t* out) const {
    Bytes h;
    h.reserve(kHeaderSize);
    putLe32(h, static_cast<uint32_t>(kHeaderSize + bodySize()));
    putLe16(h, flc_ ? kFlcType : kFliType);
    putLe16(h, static_cast<uint16_t>(frames_));
    putLe16(h, width_);
    putLe16(h, height_);
    putLe16(h, 8);  // bits a pixel
    // FLC: the ring frame is there and the header is complete.
    putLe16(h, flc_ ? 3 : 0);
    if (flc_) {
        putLe32(h, delayMs);
    } else {
        // Seventieths of a second.
        const uint64_t speed = (uint64_t{delayMs} * 70 + 500) / 1000;
        putLe16(h, static_cast<uint16_t>(speed > 0xFFFF ? 0xFFFF : speed));
    }
    h.resize(kHeaderSize);
    if (flc_) {
        // The offsets of the first and second frames, from which players loop.
        Bytes offsets;
        putLe32(offsets, kHeaderSize);
        putLe32(offsets, kHeaderSize + secondFrame_);
        std::memcpy(h.data() + 80, offsets.data(), 8);
    }
    std::memcpy(out, h.data(), kHeaderSize);
}

}  // namespace pwcore::flic
