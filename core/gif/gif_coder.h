// SPDX-License-Identifier: MIT
// The coding of an animation's frames, on a pool of threads. The calling thread finds
// each frame's changed rectangle against the frame before, in order; a job then holds
// both frames and needs nothing else, so workers scan the rectangle, choose its colours
// and code it into byte blocks of their own while the calling thread goes on, and the
// blocks go out in the frames' order. A window
// of frames bounds what is in flight. The bytes are the same on any number of threads:
// each frame is coded whole by one thread, the same way. Internal to the core.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gif/gif_lzw.h"
#include "gif/gif_output.h"
#include "gif/gif_picture.h"
#include "gif/gif_plan.h"

namespace pwcore {

// A whole frame that jobs read in place: users counts the holders (the animation and
// the jobs not yet written), counted on the calling thread only; with none it is free.
struct GifFrameBuffer {
    GifPicture picture;
    int users = 0;
};

// One frame to plan and code: the whole frame and the one it is over (none for the
// first frame), read in place in the animation's frames, which stay unchanged until the
// job is written; once planned, the one or two ways to store its rectangle, and once
// coded, the smaller way's image (descriptor, local table, LZW data).
struct GifFrameJob {
    GifRect rect;  // where it lies in the frame
    uint16_t width = 0;  // of the frame
    uint16_t delay = 0;
    const GifTable* global = nullptr;  // fixed once the first frame is planned
    GifFrameBuffer* now = nullptr;
    GifFrameBuffer* was = nullptr;  // nullptr for the first frame

    int plans = 0;
    Encoding plan[2];
    GifBytes image;
    int kept = -1;  // the plan the image holds, -1 when coding failed
    bool done = false;

    // Whether plan p's image needs a graphics control extension before it.
    bool needsControl(int p) const { return plan[p].transparent >= 0 || delay > 0; }
};

// Chooses the ways to store the job's frame (in gif_frame_encoder.cpp).
void planFrameJob(GifFrameJob& job);

// What one coding thread works with.
struct GifScratch {
    LzwCoder lzw;
    GifBytes trial;
    std::unique_ptr<uint8_t[]> indices;
    size_t room = 0;
};

class GifCoder {
public:
    GifCoder() = default;
    ~GifCoder();  // stops the workers; frames not written are dropped
    GifCoder(const GifCoder&) = delete;
    GifCoder& operator=(const GifCoder&) = delete;

    // threads: 0 for one a core online, 1 for the calling thread alone. false without memory.
    bool start(unsigned threads, uint32_t framePixels);
    // A job to fill for the next frame; may first write older frames out. nullptr when
    // writing or memory failed.
    GifFrameJob* next(GifOutput& out);
    // Hands the filled job over to be coded, and writes what is done.
    bool submit(GifOutput& out);
    // Writes every frame handed over; false when any failed.
    bool drain(GifOutput& out);

private:
    void work(size_t scratch);
    void addWorker();
    bool writeOldest(GifOutput& out, std::unique_lock<std::mutex>& lock);
    void stop();

    std::vector<std::unique_ptr<GifFrameJob>> ring_;
    std::vector<std::unique_ptr<GifScratch>> scratch_;  // [0] the calling thread's
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable toCode_, coded_;
    uint64_t written_ = 0, handed_ = 0, taken_ = 0;  // frames, in order
    size_t mostWorkers_ = 0;
    size_t idle_ = 0;  // workers waiting for a frame
    bool stopping_ = false;
    bool failed_ = false;
};

// Plans the job, codes every plan with scratch and keeps the smallest in job.image.
void codeFrameJob(GifFrameJob& job, GifScratch& scratch);

}  // namespace pwcore
