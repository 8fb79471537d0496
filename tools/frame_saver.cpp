// SPDX-License-Identifier: MIT
#include "frame_saver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace {

// The copies of frames in flight take at most this much, beside their encoded files.
constexpr size_t kCopiesBudget = size_t{256} << 20;

// Two frames for each worker, so that none waits for the next; fewer when they are large.
size_t windowFor(unsigned workers, size_t frameBytes) {
    const size_t fit = kCopiesBudget / (frameBytes ? frameBytes : 1);
    return std::max<size_t>(1, std::min(2 * size_t{workers}, fit));
}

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
        ending_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
    for (int fd : closing_) ::close(fd);
}

bool FrameSaver::save(long k, const pw_image* frame, const std::string& name) {
    if (threads_.empty()) return saveHere(k, frame, name);
    // The frames already encoded go in place first, then room is made for this one.
    while (finishOldest(false)) {
    }
    while (inFlight_.size() >= window_ && finishOldest(true)) {
    }
    if (failedAt_ != 0) return false;
    CoreImage copy = copyOf(frame);
    if (!copy) {
        while (finishOldest(true)) {
        }
        if (failedAt_ == 0) failAt(k, name, "cannot be written: no memory for the frame");
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        Slot& slot = inFlight_.emplace_back();
        slot.k = k;
        slot.name = name;
        slot.image = std::move(copy);
        queue_.push_back(&slot);
    }
    work_.notify_one();
    return true;
}

bool FrameSaver::saveHere(long k, const pw_image* frame, const std::string& name) {
    std::string why;
    if (writeStill(frame, format_, name, nullptr, why)) {
        progress_.at(k);
        return true;
    }
    failAt(k, name, why);
    return false;
}

int FrameSaver::finish() {
    while (finishOldest(true)) {
    }
    if (failedAt_ == 0) return kExitDone;
    progress_.end();
    return fail(failedName_, failedWhy_);
}

void FrameSaver::failAt(long k, const std::string& name, const std::string& why) {
    failedAt_ = k;
    failedName_ = name;
    failedWhy_ = why;
    std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
}

// Finishes the oldest frame in flight once it is encoded (waiting for it, or not): its
// file put in place, or, after a failure, its writer freed with nothing written. False
// when there was none to finish.
bool FrameSaver::finishOldest(bool wait) {
    std::unique_lock<std::mutex> hold(lock_);
    if (inFlight_.empty()) return false;
    Slot& slot = inFlight_.front();
    if (!slot.encoded && !wait) return false;
    encoded_.wait(hold, [&] { return slot.encoded; });
    hold.unlock();
    if (failedAt_ == 0 && slot.ok && !slot.writer->finish(nullptr, slot.why)) slot.ok = false;
    if (failedAt_ == 0 && !slot.ok) failAt(slot.k, slot.name, slot.why);
    if (failedAt_ == 0) progress_.at(slot.k);
    slot.writer.reset();
    hold.lock();
    if (slot.replaced >= 0) closing_.push_back(slot.replaced);
    inFlight_.pop_front();
    return true;
}

void FrameSaver::work() {
    for (;;) {
        Slot* slot = nullptr;
        std::vector<int> closing;
        bool skip = false;
        {
            std::unique_lock<std::mutex> hold(lock_);
            work_.wait(hold, [&] { return ending_ || !queue_.empty(); });
            if (queue_.empty()) return;
            slot = queue_.front();
            queue_.pop_front();
            closing.swap(closing_);
            skip = stopped_;
        }
        if (!skip) encode(*slot);
        {
            std::lock_guard<std::mutex> hold(lock_);
            slot->encoded = true;
        }
        encoded_.notify_one();
        // Letting go of a replaced file frees it, which takes a while: here, beside the
        // encoding, rather than in the rename, one frame after another.
        for (int fd : closing) ::close(fd);
    }
}

// The frame into a writer of its own; finishing it is the calling thread's, in order.
void FrameSaver::encode(Slot& slot) const {
    slot.replaced = ::open(slot.name.c_str(), O_PATH | O_CLOEXEC);
    slot.writer = std::make_unique<CoreWriter>();
    slot.ok = slot.writer->open(format_, slot.name, false, slot.why) && slot.writer->add(slot.image.get(), 0, slot.why);
    slot.image.reset();
}
