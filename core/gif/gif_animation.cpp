// SPDX-License-Identifier: MIT
// Frames in, one held back until the next shows whether it changed, each planned here
// and coded by the animation's coder into the output.
#include "gif/gif_animation.h"

#include <new>
#include <utility>

namespace pwcore {
namespace {

bool makeRoom(GifAnimation& a) {
    a.row.reset(new (std::nothrow) uint8_t[a.width]);
    return a.row && a.coder.start(a.threads, uint32_t{a.width} * a.height);
}

// A frame no one holds, or a new one: the jobs in flight hold at most one more frame
// than there are jobs, so the pool stays that size, with shown and pending, at most.
GifFrameBuffer* freeFrame(GifAnimation& a) {
    for (const std::unique_ptr<GifFrameBuffer>& f : a.frames)
        if (f->users == 0) return f.get();
    std::unique_ptr<GifFrameBuffer> made(new (std::nothrow) GifFrameBuffer);
    if (!made || !makeGifPicture(made->picture, uint32_t{a.width} * a.height)) return nullptr;
    try {
        a.frames.push_back(std::move(made));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return a.frames.back().get();
}

// The frame, whole, into a free frame that becomes pending.
bool takePending(GifAnimation& a, const GifFrameRows& frame) {
    a.pending = freeFrame(a);
    if (!a.pending) return false;
    ++a.pending->users;
    takeFrame(a.pending->picture, frame);
    return true;
}

bool flushPending(GifAnimation& a) {
    const bool ok = writeGifFrame(a, *a.pending, a.started ? a.shown : nullptr, a.pendingRect,
                                  static_cast<uint16_t>(a.pendingDelay));
    if (a.shown) --a.shown->users;
    a.shown = a.pending;
    a.pending = nullptr;
    a.hasPending = false;
    return ok;
}

void holdBack(GifAnimation& a, GifRect change, uint16_t delay) {
    a.pendingRect = change;
    a.pendingDelay = delay;
    a.hasPending = true;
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
        if (!takePending(a, frame)) {
            a.failed = true;
            return false;
        }
        holdBack(a, {0, 0, a.width, a.height}, delay);
        return true;
    }
    const GifRect change = changedRect(a.pending->picture, frame, mayDiffer);
    if (change.empty() && a.pendingDelay + delay <= 0xFFFF) {
        a.pendingDelay += delay;  // the same picture, shown for longer
        return true;
    }
    if (!flushPending(a) || !takePending(a, frame)) {
        a.failed = true;
        return false;
    }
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
