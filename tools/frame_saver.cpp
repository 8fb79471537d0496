// SPDX-License-Identifier: MIT
#include "frame_saver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace {

// The frame's own copy: the flic's reader decodes the next frame into the same image.
CoreImage copyOf(const pw_image* frame) {
    const pw_pixels kind = pw_image_kind(frame);
    const uint32_t width = pw_image_width(frame), height = pw_image_height(frame);
    pw_image* made = nullptr;
    if (pw_image_create(&made, kind, width, height) != PW_OK) return nullptr;
    CoreImage copy(made);
    const size_t row = size_t{width} * (kind == PW_PIXELS_RGB ? 3 : 1);
    const size_t from = pw_image_stride(frame), to = pw_image_stride(made);
    const uint8_t* in = pw_image_const_pixels(frame);
    uint8_t* out = pw_image_pixels(made);
    for (uint32_t y = 0; y < height; ++y) std::memcpy(out + y * to, in + y * from, row);
    if (kind != PW_PIXELS_INDEXED) return copy;
    uint32_t count = 0;
    const pw_color* palette = pw_image_palette(frame, &count);
    if (count > 0 && pw_image_set_palette(made, palette, count) != PW_OK) return nullptr;
    return copy;
}

// The turn of one frame's file: the core asks while finishing it, before it is put in
// place, and a cancel there leaves no file.
struct Turn {
    FrameSaver* saver;
    long k;
    bool asked = false;
    bool cancelled = false;
};

int waitForTurn(void* user, uint64_t, uint64_t) {
    Turn& turn = *static_cast<Turn*>(user);
    if (!turn.asked) {
        turn.asked = true;
        turn.cancelled = !turn.saver->earlierSaved(turn.k);
    }
    return turn.cancelled ? 1 : 0;
}

}  // namespace

namespace {

// The copies of frames in flight take at most this much, beside a frame's own encoding.
constexpr size_t kCopiesBudget = size_t{256} << 20;

// Two frames for each worker, so that none waits for the next; fewer when they are large.
size_t windowFor(unsigned workers, size_t frameBytes) {
    const size_t fit = kCopiesBudget / (frameBytes ? frameBytes : 1);
    return std::max<size_t>(1, std::min(2 * size_t{workers}, fit));
}

}  // namespace

FrameSaver::FrameSaver(OutputFormat format, unsigned workers, size_t frameBytes, Progress& progress)
    : format_(format), progress_(progress), window_(windowFor(workers, frameBytes)) {
    // A thread the system will not start leaves its share to the others; with none,
    // the calling thread saves every frame.
    const size_t threads = workers > 1 ? std::min<size_t>(workers, window_) : 0;
    try {
        for (size_t t = 0; threads > 1 && t < threads; ++t) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
    }
}

FrameSaver::~FrameSaver() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        closing_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
}

bool FrameSaver::save(long k, const pw_image* frame, const std::string& name) {
    if (threads_.empty()) return saveHere(k, frame, name);
    CoreImage copy = copyOf(frame);
    std::unique_lock<std::mutex> hold(lock_);
    room_.wait(hold, [&] { return failedAt_ != 0 || static_cast<size_t>(handed_ - resolvedCount_) < window_; });
    if (failedAt_ != 0) return false;
    ++handed_;
    resolved_.push_back(0);
    if (!copy) {
        hold.unlock();
        resolve(k, false, name, "cannot be written: no memory for the frame");
        return false;
    }
    queue_.push_back(Pending{k, name, std::move(copy)});
    hold.unlock();
    work_.notify_one();
    return true;
}

bool FrameSaver::saveHere(long k, const pw_image* frame, const std::string& name) {
    std::string why;
    const bool saved = writeStill(frame, format_, name, nullptr, why);
    ++handed_;
    resolved_.push_back(0);
    resolve(k, saved, name, why);
    return saved;
}

int FrameSaver::finish() {
    std::unique_lock<std::mutex> hold(lock_);
    room_.wait(hold, [&] { return resolvedCount_ == handed_; });
    if (failedAt_ == 0) return kExitDone;
    progress_.end();
    return fail(failedName_, failedWhy_);
}

bool FrameSaver::earlierSaved(long k) {
    std::unique_lock<std::mutex> hold(lock_);
    turn_.wait(hold, [&] { return resolvedThrough_ >= k - 1; });
    return failedAt_ == 0 || failedAt_ > k;
}

void FrameSaver::work() {
    for (;;) {
        Pending frame;
        {
            std::unique_lock<std::mutex> hold(lock_);
            work_.wait(hold, [&] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) return;
            frame = std::move(queue_.front());
            queue_.pop_front();
        }
        // The file that this frame's replaces is held until the next frame has its turn:
        // the rename would otherwise free it, a slow step, while every later frame waits.
        const int replaced = ::open(frame.name.c_str(), O_PATH | O_CLOEXEC);
        std::string why;
        const bool saved = saveOne(frame, why);
        resolve(frame.k, saved, frame.name, why);
        if (replaced >= 0) ::close(replaced);
    }
}

// Encodes and saves the frame; its file goes in place only in its turn.
bool FrameSaver::saveOne(Pending& frame, std::string& why) {
    Turn turn{this, frame.k};
    CoreWriter writer;
    const bool saved = writer.open(format_, frame.name, false, why) && writer.setProgress(waitForTurn, &turn, why) &&
                       writer.add(frame.image.get(), 0, why) && writer.finish(nullptr, why);
    frame.image.reset();
    // A writer that never asked still waits its turn, so that progress is told in order.
    if (saved && !turn.asked) earlierSaved(frame.k);
    return saved;
}

// Frame k is done with: saved, or failed with why. The first failure in frame order
// is the one told.
void FrameSaver::resolve(long k, bool saved, const std::string& name, const std::string& why) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        resolved_[static_cast<size_t>(k - 1)] = 1;
        ++resolvedCount_;
        while (resolvedThrough_ < handed_ && resolved_[static_cast<size_t>(resolvedThrough_)]) ++resolvedThrough_;
        if (!saved && (failedAt_ == 0 || k < failedAt_)) {
            failedAt_ = k;
            failedName_ = name;
            failedWhy_ = why;
        }
        // Saved frames finish in order (each waited for the ones before): progress too.
        if (saved && (failedAt_ == 0 || k < failedAt_)) progress_.at(k);
    }
    room_.notify_all();
    turn_.notify_all();
}
