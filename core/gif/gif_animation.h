// SPDX-License-Identifier: MIT
// An animated GIF being written, frame after frame. A frame is held back
// until the next one comes, so that a frame equal to it can add its delay instead of
// being stored again; after the first, a frame stores only the rectangle that changed.
// The same bytes for the same frames wherever it runs: the core's GIF writer and the
// kit's both write through it. Internal to the core.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gif/gif_coder.h"
#include "gif/gif_output.h"
#include "gif/gif_picture.h"
#include "gif/gif_table.h"

namespace pwcore {

// The repeat count of the loop extension: 0 repeats for ever; kGifPlayOnce stores none.
constexpr int32_t kGifPlayOnce = -1;

struct GifAnimation {
    GifAnimation() = default;
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;

    GifOutput* out = nullptr;
    unsigned threads = 0;  // that code frames: 0 one a core, 1 the calling thread alone
    uint16_t width = 0, height = 0;
    int32_t repeats = 0;
    // Whole frames, reused: a frame is copied in once, and the jobs that code it and the
    // frame after it read it where it lies.
    std::vector<std::unique_ptr<GifFrameBuffer>> frames;
    GifFrameBuffer* shown = nullptr;    // the last frame stored: what a viewer shows now
    GifFrameBuffer* pending = nullptr;  // the frame held back
    GifRect pendingRect;        // where pending differs from shown
    uint32_t pendingDelay = 0;  // hundredths of a second
    bool hasPending = false;
    bool started = false;  // the screen, its table and the loop are stored
    bool failed = false;
    GifTable global;
    GifCoder coder;                  // the frames' LZW coding, written out in order; after frames
    std::unique_ptr<uint8_t[]> row;  // one row of shifted values, for the kit
};

// Makes room for frames of width x height, to be written to out on a.threads threads;
// false when memory fails. repeats: the loop extension's count, or kGifPlayOnce.
bool beginGifAnimation(GifAnimation& a, GifOutput& out, uint16_t width, uint16_t height, int32_t repeats);
// The next frame (of the animation's size), shown for delay hundredths of a second; only
// the rows in mayDiffer can hold other values than the frame before it. False once
// anything failed.
bool addGifFrame(GifAnimation& a, const GifFrameRows& frame, uint16_t delay, GifRows mayDiffer);
// Stores the frame held back and the trailer (when keep): true when every frame and
// byte went out.
bool endGifAnimation(GifAnimation& a, bool keep);

// Hands a frame, its rectangle over before (none for the first frame), to the coder to
// plan and code; the job holds both frames until it is written.
bool writeGifFrame(GifAnimation& a, GifFrameBuffer& frame, GifFrameBuffer* before, GifRect rect, uint16_t delay);

}  // namespace pwcore
