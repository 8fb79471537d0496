// pwGifBegin, pwGifFrame, pwGifEnd: frames in, one held back until the next shows whether
// it changed, each stored through giflib into the sink.
#include "gif_writer.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

int writeToSink(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* sink = static_cast<GifSink*>(gif->UserData);
    sink->put(bytes, static_cast<size_t>(count));
    return sink->ok() ? count : 0;
}

// The most bytes giflib can make of a frame: every pixel a 12-bit code, with room for the
// clear codes, the sub-block lengths, the descriptor and a table.
size_t encodingRoom(uint32_t pixels) { return size_t{pixels} + pixels / 2 + pixels / 64 + 1024; }

bool makeRoom(PwGifWriter& w) {
    const uint32_t pixels = uint32_t{w.width} * w.height;
    w.row.reset(new (std::nothrow) uint8_t[w.width]);
    return w.row && makeGifPicture(w.shown, pixels) && makeGifPicture(w.pending, pixels) &&
           w.best.reserve(encodingRoom(pixels)) && w.trial.reserve(encodingRoom(pixels));
}

bool frameFits(const PwGifWriter& w, const PwColorTable* table) {
    return table && table->count >= 1 && table->count <= 256 && table->first + table->count <= 256 &&
           pwState.active >= 0 && pwState.bits && pwState.width >= w.width && pwState.height >= w.height;
}

bool flushPending(PwGifWriter& w) {
    const bool ok = writeGifFrame(w, w.pending, w.started ? &w.shown : nullptr, w.pendingRect,
                                  static_cast<uint16_t>(w.pendingDelay));
    std::swap(w.shown, w.pending);
    w.hasPending = false;
    return ok;
}

void holdBack(PwGifWriter& w, GifRect change, uint16_t delay) {
    w.pendingRect = change;
    w.pendingDelay = delay;
    w.hasPending = true;
}

// Makes pending, which holds the frame before the one just stored, the frame in the
// active buffer. Under the same colours only the two rectangles where they differ need
// copying; outside them all three frames show the same colours.
void followFrame(PwGifWriter& w, const ActiveFrame& frame, GifRect change) {
    if (std::memcmp(w.pending.keys, frame.keys, sizeof frame.keys) != 0 ||
        std::memcmp(w.shown.keys, frame.keys, sizeof frame.keys) != 0) {
        takeFrame(w.pending, frame);
        return;
    }
    copyRect(w.pending, w.shown, w.pendingRect, w.width);
    takeRect(w.pending, frame, change);
}

}  // namespace

PwGifWriter::~PwGifWriter() {
    if (gif) EGifCloseFile(gif, nullptr);
}

int16_t pwGifBegin(const char* path, uint16_t width, uint16_t height, PwGifWriter** gif) {
    if (!gif) return PW_MAKE_FAILED;
    *gif = nullptr;
    if (!path || width == 0 || height == 0 || uint32_t{width} * height > kPwMaxBufferBytes) return PW_MAKE_FAILED;
    std::unique_ptr<PwGifWriter> w(new (std::nothrow) PwGifWriter);
    if (!w) return PW_MAKE_FAILED;
    w->width = width;
    w->height = height;
    if (!makeRoom(*w) || !w->sink.open(path)) return PW_MAKE_FAILED;
    int error = 0;
    w->gif = EGifOpen(&w->sink, writeToSink, &error);
    if (!w->gif) return PW_MAKE_FAILED;
    *gif = w.release();
    return PW_OK;
}

int16_t pwGifFrame(PwGifWriter* gif, const PwColorTable* table, uint16_t delay) {
    return storeGifFrame(gif, table, delay, {0, gif ? gif->height : 0u});
}

int16_t storeGifFrame(PwGifWriter* gif, const PwColorTable* table, uint16_t delay, GifRows mayDiffer) {
    if (!gif) return PW_MAKE_FAILED;
    PwGifWriter& w = *gif;
    if (w.failed || !frameFits(w, table)) {
        w.failed = true;
        return PW_MAKE_FAILED;
    }
    const ActiveFrame frame(*table, w.width, w.height, w.row.get());
    if (!w.hasPending) {
        takeFrame(w.pending, frame);
        holdBack(w, {0, 0, w.width, w.height}, delay);
        return PW_OK;
    }
    const GifRect change = changedRect(w.pending, frame, mayDiffer);
    if (change.empty() && w.pendingDelay + delay <= 0xFFFF) {
        w.pendingDelay += delay;  // the same picture, shown for longer
        return PW_OK;
    }
    if (!flushPending(w)) {
        w.failed = true;
        return PW_MAKE_FAILED;
    }
    followFrame(w, frame, change);
    holdBack(w, change, delay);
    return PW_OK;
}

int16_t pwGifEnd(PwGifWriter* gif, bool keep) {
    if (!gif) return PW_MAKE_FAILED;
    std::unique_ptr<PwGifWriter> w(gif);
    bool ok = keep && !w->failed && w->hasPending && flushPending(*w);
    // Closing writes the trailer through the sink and frees giflib's state.
    int error = 0;
    if (EGifCloseFile(w->gif, &error) != GIF_OK) ok = false;
    w->gif = nullptr;
    if (!ok) {
        w->sink.discard();
        return keep ? PW_MAKE_FAILED : PW_OK;
    }
    return w->sink.commit() ? PW_OK : PW_MAKE_FAILED;
}
