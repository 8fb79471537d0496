// SPDX-License-Identifier: MIT
// Frames in, one held back until the next shows whether it changed, each planned here
// and coded by the animation's coder into the output.
#include "gif/gif_animation.h"

#include <cstring>
#include <new>
#include <utility>

namespace pwcore {
namespace {

bool makeRoom(GifAnimation& a) {
    const uint32_t pixels = uint32_t{a.width} * a.height;
    a.row.reset(new (std::nothrow) uint8_t[a.width]);
    return a.row && makeGifPicture(a.shown, pixels) && makeGifPicture(a.pending, pixels) &&
           a.coder.start(a.threads, pixels);
}

bool flushPending(GifAnimation& a) {
    const bool ok = writeGifFrame(a, a.pending, a.started ? &a.shown : nullptr, a.pendingRect,
                                  static_cast<uint16_t>(a.pendingDelay));
    std::swap(a.shown, a.pending);
    a.hasPending = false;
    return ok;
}

void holdBack(GifAnimation& a, GifRect change, uint16_t delay) {
    a.pendingRect = change;
    a.pendingDelay = delay;
    a.hasPending = true;
}

// Makes pending, which holds the frame before the one just stored, the new frame. Under
// the same colours only the two rectangles where they differ need copying; outside them
// all three frames show the same colours.
void followFrame(GifAnimation& a, const GifFrameRows& frame, GifRect change) {
    if (std::memcmp(a.pending.keys, frame.keys, sizeof frame.keys) != 0 ||
        std::memcmp(a.shown.keys, frame.keys, sizeof frame.keys) != 0) {
        takeFrame(a.pending, frame);
        return;
    }
    copyRect(a.pending, a.shown, a.pendingRect, a.width);
    takeRect(a.pending, frame, change);
}

}  // namespace

bool beginGifAnimation(GifAnimation& a, GifOutput& out, uint16_t width, uint16_t height, int32_t repeats) {
    a.out = &out;
    a.width = width;
    a.height = height;
    a.repeats = repeats;
    return makeRoom(a);
}

bool addGifFrame(GifAnimation& a, const GifFrameRows& frame, uint16_t delay, GifRows mayDiffer) {
    if (a.failed) return false;
    if (!a.hasPending) {
        takeFrame(a.pending, frame);
        holdBack(a, {0, 0, a.width, a.height}, delay);
        return true;
    }
    const GifRect change = changedRect(a.pending, frame, mayDiffer);
    if (change.empty() && a.pendingDelay + delay <= 0xFFFF) {
        a.pendingDelay += delay;  // the same picture, shown for longer
        return true;
    }
    if (!flushPending(a)) {
        a.failed = true;
        return false;
    }
    followFrame(a, frame, change);
    holdBack(a, change, delay);
    return true;
}

bool endGifAnimation(GifAnimation& a, bool keep) {
    if (!keep || a.failed || !a.hasPending || !flushPending(a) || !a.coder.drain(*a.out)) {
        a.failed = true;
        return false;
    }
    constexpr uint8_t kTrailer = 0x3B;
    a.out->put(&kTrailer, 1);
    return a.out->ok();
}

}  // namespace pwcore
