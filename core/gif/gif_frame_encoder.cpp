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

// The rectangle of a picture, row after row, into the job's picture of its size.
void copyRectOf(const GifPicture& picture, GifRect r, uint16_t width, GifPicture& into) {
    std::memcpy(into.keys, picture.keys, sizeof into.keys);
    uint8_t* out = into.pixels.get();
    for (uint32_t y = r.y; y < uint32_t{r.y} + r.height; ++y, out += r.width)
        std::memcpy(out, picture.pixels.get() + y * width + r.x, r.width);
}

}  // namespace

void planFrameJob(GifFrameJob& job) {
    const GifRect whole{0, 0, job.rect.width, job.rect.height};
    RectUse use;
    scanRect(job.now, job.hasBefore ? &job.was : nullptr, whole, job.rect.width, use);
    Plans plans(job);
    // Unchanged pixels made transparent where that gives fewer runs, and so a smaller file.
    const bool transparent = use.unchanged > 0 && use.transparentRuns < use.opaqueRuns;
    if (!tryWay(*job.global, plans, job.now, use, transparent) && transparent)
        tryWay(*job.global, plans, job.now, use, false);
}

// The first frame's colours make the global table, so it is looked at here before it
// goes to the coder; every frame is planned there, on the coder's threads.
bool writeGifFrame(GifAnimation& w, const GifPicture& frame, const GifPicture* before, GifRect rect,
                   uint16_t delay) {
    // A frame that changes nothing still carries its delay, in one pixel.
    if (rect.empty()) rect = {0, 0, 1, 1};
    if (!w.started) {
        RectUse use;
        scanRect(frame, before, rect, w.width, use);
        if (!startFile(w, frame, use)) return false;
    }
    GifFrameJob* job = w.coder.next(*w.out);
    if (!job || !job->reserve(size_t{rect.width} * rect.height)) return false;
    job->rect = rect;
    job->delay = delay;
    job->global = &w.global;
    job->hasBefore = before != nullptr;
    copyRectOf(frame, rect, w.width, job->now);
    if (before) copyRectOf(*before, rect, w.width, job->was);
    return w.coder.submit(*w.out);
}

}  // namespace pwcore
