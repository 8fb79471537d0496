// SPDX-License-Identifier: MIT
// Planning one frame: the rectangle that changed, in the global colour table or a local one
// of its own colours, its unchanged pixels kept as they were or made transparent, which
// ever the rectangle's runs say is smaller. Where two ways might pay, both are handed to
// the coder, which keeps the smaller.
#include <cstring>

#include "gif/gif_animation.h"
#include "gif/gif_plan.h"

namespace pwcore {
namespace {

void putLe16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// The loop extension: sub-block 1 holds how many times more to play (0: for ever).
void putLoop(GifAnimation& w) {
    if (w.repeats == kGifPlayOnce) return;
    uint8_t loop[19] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    putLe16(loop + 16, static_cast<uint16_t>(w.repeats));
    w.out->put(loop, sizeof loop);
}

// The logical screen with the global table, and the loop: before the first frame. The
// global table holds the first frame's colours, and as many more of its palette as the
// table's power of two leaves room for, which later frames may use.
bool startFile(GifAnimation& w, const GifPicture& first, const RectUse& use) {
    w.global.clear();
    for (int v = 0; v < 256; ++v)
        if (use.shown[v]) w.global.add(first.keys[v]);
    const uint16_t room = w.global.size();
    for (int v = 0; v < 256 && w.global.count() < room; ++v) w.global.add(first.keys[v]);
    // Eight bits of each colour; no background colour, no aspect ratio.
    uint8_t screen[13 + 3 * 256] = {'G', 'I', 'F', '8', '9', 'a'};
    putLe16(screen + 6, w.width);
    putLe16(screen + 8, w.height);
    screen[10] = static_cast<uint8_t>(0x80 | 0x70 | (w.global.bits() - 1));
    w.global.putColors(screen + 13);
    w.out->put(screen, 13 + size_t{3} * w.global.size());
    putLoop(w);
    w.started = true;
    return w.out->ok();
}

// The planned ways of storing the frame, in the order they are tried.
class Plans {
public:
    explicit Plans(GifFrameJob& job) : job_(job) { job.plans = 0; }
    Encoding& spare() { return job_.plan[job_.plans]; }
    void take() { ++job_.plans; }

private:
    GifFrameJob& job_;
};

// Plans the frame one way, transparent or not: in the global table where it holds the
// colours, in a local table where it does not, or where one might be smaller (both are then
// planned, and the coder keeps the smaller). False when that way cannot be taken.
bool tryWay(const GifTable& global, Plans& plans, const GifPicture& frame, const RectUse& use, bool transparent) {
    const bool inGlobal = planGlobal(global, frame, use, transparent, plans.spare());
    if (inGlobal) plans.take();
    Encoding& local = plans.spare();
    if (planLocal(frame, use, transparent, local) &&
        (!inGlobal || (local.table.bits() < global.bits() &&
                       localMayPay(global.bits(), local.table.bits(),
                                   transparent ? use.transparentRuns : use.opaqueRuns)))) {
        plans.take();
        return true;
    }
    return inGlobal;
}

}  // namespace

void planFrameJob(GifFrameJob& job) {
    RectUse use;
    const GifPicture& now = job.now->picture;
    scanRect(now, job.was ? &job.was->picture : nullptr, job.rect, job.width, use);
    Plans plans(job);
    // Unchanged pixels made transparent where that gives fewer runs, and so a smaller file.
    const bool transparent = use.unchanged > 0 && use.transparentRuns < use.opaqueRuns;
    if (!tryWay(*job.global, plans, now, use, transparent) && transparent)
        tryWay(*job.global, plans, now, use, false);
}

// The first frame's colours make the global table, so it is looked at here before it
// goes to the coder; every frame is planned there, on the coder's threads.
bool writeGifFrame(GifAnimation& w, GifFrameBuffer& frame, GifFrameBuffer* before, GifRect rect, uint16_t delay) {
    // A frame that changes nothing still carries its delay, in one pixel.
    if (rect.empty()) rect = {0, 0, 1, 1};
    if (!w.started) {
        RectUse use;
        scanRect(frame.picture, before ? &before->picture : nullptr, rect, w.width, use);
        if (!startFile(w, frame.picture, use)) return false;
    }
    GifFrameJob* job = w.coder.next(*w.out);
    if (!job) return false;
    job->rect = rect;
    job->width = w.width;
    job->delay = delay;
    job->global = &w.global;
    job->now = &frame;
    job->was = before;
    for (GifFrameBuffer* held : {job->now, job->was})
        if (held) ++held->users;
    return w.coder.submit(*w.out);
}

}  // namespace pwcore
