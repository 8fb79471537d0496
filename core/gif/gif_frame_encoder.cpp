// SPDX-License-Identifier: MIT
// Storing one frame: the rectangle that changed, in the global colour table or a local one
// of its own colours, its unchanged pixels kept as they were or made transparent, which
// ever the rectangle's runs say is smaller.
#include <bit>
#include <cstring>
#include <utility>

#include "gif/gif_animation.h"
#include "gif/gif_plan.h"

namespace pwcore {
namespace {

constexpr size_t kControlBytes = 8;  // a graphics control extension, whole

bool changes(const GifPicture* before, const GifPicture& frame, uint32_t i) {
    return !before || before->differs(frame, i);
}

void fillRow(uint8_t* out, const GifPicture& frame, const GifPicture* before, uint32_t start, uint16_t n,
             const Encoding& e) {
    const uint8_t* in = frame.pixels.get() + start;
    if (e.transparent < 0) {
        for (uint16_t x = 0; x < n; ++x) out[x] = e.map[in[x]];
        return;
    }
    const auto clear = static_cast<uint8_t>(e.transparent);
    for (uint16_t x = 0; x < n; ++x) out[x] = changes(before, frame, start + x) ? e.map[in[x]] : clear;
}

// giflib forgets without freeing an image's local table when the next image has none.
void dropImageTable(GifFileType* gif) {
    if (!gif->Image.ColorMap) return;
    GifFreeMapObject(gif->Image.ColorMap);
    gif->Image.ColorMap = nullptr;
}

// The image descriptor, its table and its pixels, as giflib writes them, into out.
bool encode(GifAnimation& w, GifBytes& out, const GifPicture& frame, const GifPicture* before, GifRect r,
            const Encoding& e) {
    GifColorType colors[256];
    const ColorMapObject table = e.local ? e.table.toGif(colors) : ColorMapObject{};
    w.out->captureInto(&out);
    dropImageTable(w.gif);
    bool ok = EGifPutImageDesc(w.gif, r.x, r.y, r.width, r.height, false, e.local ? &table : nullptr) == GIF_OK;
    for (uint32_t y = r.y; ok && y < uint32_t{r.y} + r.height; ++y) {
        fillRow(w.row.get(), frame, before, y * w.width + r.x, r.width, e);
        ok = EGifPutLine(w.gif, w.row.get(), r.width) == GIF_OK;
    }
    w.out->captureInto(nullptr);
    return ok && w.out->ok();
}

size_t costOf(const GifBytes& bytes, const Encoding& e, uint16_t delay) {
    return bytes.size + (e.transparent >= 0 || delay > 0 ? kControlBytes : 0);
}

// Encodes the plans it is given one by one and keeps the smallest encoding in w.best.
class Chooser {
public:
    Chooser(GifAnimation& w, const GifPicture& frame, const GifPicture* before, GifRect r, uint16_t delay)
        : w_(w), frame_(frame), before_(before), rect_(r), delay_(delay) {}

    // The plan to fill before the next tryPlan().
    Encoding& spare() { return plans_[kept_ == 0 ? 1 : 0]; }
    void tryPlan() {
        Encoding& plan = spare();
        if (!encode(w_, w_.trial, frame_, before_, rect_, plan)) {
            failed_ = true;
            return;
        }
        const size_t cost = costOf(w_.trial, plan, delay_);
        if (kept_ >= 0 && cost >= cost_) return;
        std::swap(w_.best, w_.trial);
        kept_ = static_cast<int>(&plan - plans_);
        cost_ = cost;
    }
    // The smallest plan, or nullptr when none could be encoded.
    const Encoding* best() const { return failed_ || kept_ < 0 ? nullptr : &plans_[kept_]; }

private:
    GifAnimation& w_;
    const GifPicture& frame_;
    const GifPicture* before_;
    GifRect rect_;
    uint16_t delay_;
    Encoding plans_[2];
    int kept_ = -1;
    size_t cost_ = 0;
    bool failed_ = false;
};

// The loop extension: sub-block 1 holds how many times more to play (0: for ever).
bool putLoop(GifAnimation& w) {
    if (w.repeats == kGifPlayOnce) return true;
    const uint8_t loop[3] = {1, static_cast<uint8_t>(w.repeats), static_cast<uint8_t>(w.repeats >> 8)};
    return EGifPutExtensionLeader(w.gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(w.gif, 11, "NETSCAPE2.0") == GIF_OK &&
           EGifPutExtensionBlock(w.gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(w.gif) == GIF_OK;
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
    GifColorType colors[256];
    const ColorMapObject table = w.global.toGif(colors);
    EGifSetGifVersion(w.gif, true);
    w.started = EGifPutScreenDesc(w.gif, w.width, w.height, 8, 0, &table) == GIF_OK && putLoop(w);
    return w.started && w.out->ok();
}

// The delay and transparent index, then the chosen encoding. Pixels outside a frame's
// rectangle are left as the frames before drew them (disposal 1).
bool storeFrame(GifAnimation& w, const Encoding& e, uint16_t delay) {
    if (e.transparent >= 0 || delay > 0) {
        const GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay, e.transparent};
        GifByteType bytes[4];
        EGifGCBToExtension(&control, bytes);
        if (EGifPutExtension(w.gif, GRAPHICS_EXT_FUNC_CODE, 4, bytes) != GIF_OK) return false;
    }
    w.out->put(w.best.data.get(), w.best.size);
    return w.out->ok();
}

// Stores the frame one way, transparent or not: in the global table where it holds the
// colours, in a local table where it does not, or where one might be smaller (both are then
// encoded, and the smaller kept). False when that way cannot be taken.
bool tryWay(GifAnimation& w, Chooser& choose, const GifPicture& frame, const RectUse& use, bool transparent) {
    const bool inGlobal = planGlobal(w.global, frame, use, transparent, choose.spare());
    if (inGlobal) choose.tryPlan();
    Encoding& local = choose.spare();
    if (planLocal(frame, use, transparent, local) &&
        (!inGlobal || (local.table.bits() < w.global.bits() &&
                       localMayPay(w.global.bits(), local.table.bits(),
                                   transparent ? use.transparentRuns : use.opaqueRuns)))) {
        choose.tryPlan();
        return true;
    }
    return inGlobal;
}

}  // namespace

bool writeGifFrame(GifAnimation& w, const GifPicture& frame, const GifPicture* before, GifRect rect,
                   uint16_t delay) {
    // A frame that changes nothing still carries its delay, in one pixel.
    if (rect.empty()) rect = {0, 0, 1, 1};
    RectUse use;
    scanRect(frame, before, rect, w.width, use);
    if (!w.started && !startFile(w, frame, use)) return false;
    Chooser choose(w, frame, before, rect, delay);
    // Unchanged pixels made transparent where that gives fewer runs, and so a smaller file.
    const bool transparent = use.unchanged > 0 && use.transparentRuns < use.opaqueRuns;
    if (!tryWay(w, choose, frame, use, transparent) && transparent) tryWay(w, choose, frame, use, false);
    const Encoding* best = choose.best();
    return best && storeFrame(w, *best, delay);
}

}  // namespace pwcore
