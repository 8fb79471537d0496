// SPDX-License-Identifier: MIT
#include "gif/gif_coder.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

namespace pwcore {
namespace {

constexpr size_t kDescriptorBytes = 10;
constexpr size_t kControlBytes = 8;  // a graphics control extension, whole
constexpr size_t kMostTableBytes = 3 * 256;
// What the frames in flight may hold at most, beyond two of them.
constexpr size_t kMostWindowBytes = size_t{256} << 20;
constexpr unsigned kMostThreads = 256;
// A rectangle of fewer pixels is coded at once on the calling thread when no frame waits
// before it: handing it over costs more than its coding.
constexpr size_t kHandedPixels = size_t{1} << 17;

size_t imageRoom(size_t pixels) { return kDescriptorBytes + kMostTableBytes + lzwRoom(pixels); }

bool grow(std::unique_ptr<uint8_t[]>& bytes, size_t& room, size_t pixels) {
    if (pixels <= room) return true;
    bytes.reset(new (std::nothrow) uint8_t[pixels]);
    room = bytes ? pixels : 0;
    return bytes != nullptr;
}

// The rectangle's indices under plan e: each value through the map, or, where the plan
// has a transparent index, that index for every pixel that keeps its colour.
void fillIndices(const GifFrameJob& job, const Encoding& e, uint8_t* out) {
    const GifRect& r = job.rect;
    const size_t start = size_t{r.y} * job.width + r.x;
    const GifPicture& now = job.now->picture;
    if (e.transparent < 0 || !job.was) {
        for (uint32_t y = 0; y < r.height; ++y, out += r.width) {
            const uint8_t* values = now.pixels.get() + start + size_t{y} * job.width;
            for (uint32_t x = 0; x < r.width; ++x) out[x] = e.map[values[x]];
        }
        return;
    }
    const GifPicture& was = job.was->picture;
    const auto clear = static_cast<uint8_t>(e.transparent);
    for (uint32_t y = 0; y < r.height; ++y, out += r.width) {
        const uint8_t* values = now.pixels.get() + start + size_t{y} * job.width;
        const uint8_t* before = was.pixels.get() + start + size_t{y} * job.width;
        for (uint32_t x = 0; x < r.width; ++x)
            out[x] = was.keys[before[x]] != now.keys[values[x]] ? e.map[values[x]] : clear;
    }
}

void putLe16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// The image descriptor, the local table and the LZW data of plan e into bytes: false
// when memory failed.
bool codeImage(const GifFrameJob& job, const Encoding& e, GifScratch& s, GifBytes& bytes) {
    const size_t pixels = size_t{job.rect.width} * job.rect.height;
    if (!grow(s.indices, s.room, pixels) || !bytes.reserve(imageRoom(pixels))) return false;
    fillIndices(job, e, s.indices.get());
    uint8_t* o = bytes.data.get();
    o[0] = 0x2C;
    putLe16(o + 1, job.rect.x);
    putLe16(o + 3, job.rect.y);
    putLe16(o + 5, job.rect.width);
    putLe16(o + 7, job.rect.height);
    o[9] = e.local ? static_cast<uint8_t>(0x80 | (e.table.bits() - 1)) : 0;
    size_t size = kDescriptorBytes;
    if (e.local) {
        e.table.putColors(o + size);
        size += size_t{3} * e.table.size();
    }
    const size_t coded = s.lzw.code(s.indices.get(), pixels, e.local ? e.table.bits() : job.global->bits(), o + size);
    bytes.size = size + coded;
    return coded > 0;
}

// The graphics control extension: pixels outside the rectangle stay as the frames
// before drew them (disposal 1), the delay, and the transparent index if any.
void putControl(GifOutput& out, const GifFrameJob& job) {
    const int t = job.plan[job.kept].transparent;
    uint8_t gce[8] = {0x21, 0xF9, 4, static_cast<uint8_t>(0x04 | (t >= 0 ? 1 : 0)), 0, 0, static_cast<uint8_t>(t), 0};
    putLe16(gce + 4, job.delay);
    out.put(gce, sizeof gce);
}

unsigned onlineCores() {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1u : static_cast<unsigned>(n);
}

}  // namespace

void codeFrameJob(GifFrameJob& job, GifScratch& scratch) {
    job.kept = -1;
    planFrameJob(job);
    size_t cost = 0;
    for (int p = 0; p < job.plans; ++p) {
        GifBytes& into = job.kept < 0 ? job.image : scratch.trial;
        if (!codeImage(job, job.plan[p], scratch, into)) {
            job.kept = -1;
            return;
        }
        const size_t c = into.size + (job.needsControl(p) ? kControlBytes : 0);
        if (job.kept >= 0 && c >= cost) continue;
        if (&into != &job.image) std::swap(job.image, scratch.trial);
        job.kept = p;
        cost = c;
    }
}

GifCoder::~GifCoder() { stop(); }

void GifCoder::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    toCode_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
}

bool GifCoder::start(unsigned threads, uint32_t framePixels) {
    if (threads == 0) threads = onlineCores();
    threads = std::min(threads, kMostThreads);
    const size_t jobBytes = size_t{framePixels} + imageRoom(framePixels) + 1;
    const size_t window = threads == 1 ? 1 : std::max<size_t>(2, std::min<size_t>(2 * threads, kMostWindowBytes / jobBytes));
    ring_.resize(window);
    // The calling thread's, then one for each worker.
    for (unsigned t = 0; t < (threads == 1 ? 1 : threads + 1); ++t) {
        std::unique_ptr<GifScratch> s(new (std::nothrow) GifScratch);
        if (!s || !s->lzw.ok()) {
            if (t == 0) return false;
            break;
        }
        scratch_.push_back(std::move(s));
    }
    // Beside the calling thread, which plans and writes, up to one worker a thread, each
    // started when a frame finds every other one busy: a short animation starts few.
    mostWorkers_ = scratch_.size() - 1;
    return true;
}

// A thread the system will not start leaves its share to the others.
void GifCoder::addWorker() {
    const size_t t = workers_.size() + 1;
    try {
        workers_.emplace_back([this, t] { work(t); });
    } catch (const std::system_error&) {
        mostWorkers_ = workers_.size();
    }
}

void GifCoder::work(size_t scratch) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_;
        toCode_.wait(lock, [this] { return stopping_ || taken_ < handed_; });
        --idle_;
        if (stopping_) return;
        GifFrameJob& job = *ring_[taken_++ % ring_.size()];
        lock.unlock();
        codeFrameJob(job, *scratch_[scratch]);
        lock.lock();
        job.done = true;
        coded_.notify_all();
    }
}

// Waits for the oldest frame not written (coding it, on the calling thread alone), and
// writes it out.
bool GifCoder::writeOldest(GifOutput& out, std::unique_lock<std::mutex>& lock) {
    GifFrameJob& job = *ring_[written_ % ring_.size()];
    while (!job.done) {
        if (workers_.empty() && taken_ < handed_) {
            GifFrameJob& other = *ring_[taken_++ % ring_.size()];
            lock.unlock();
            codeFrameJob(other, *scratch_[0]);
            lock.lock();
            other.done = true;
        } else {
            coded_.wait(lock);
        }
    }
    lock.unlock();
    for (GifFrameBuffer* frame : {job.now, job.was})
        if (frame) --frame->users;
    job.now = job.was = nullptr;
    if (job.kept < 0) {
        failed_ = true;
    } else {
        if (job.needsControl(job.kept)) putControl(out, job);
        out.put(job.image.data.get(), job.image.size);
        failed_ = failed_ || !out.ok();
    }
    lock.lock();
    ++written_;
    return !failed_;
}

GifFrameJob* GifCoder::next(GifOutput& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!failed_ && handed_ - written_ >= ring_.size()) writeOldest(out, lock);
    if (failed_) return nullptr;
    std::unique_ptr<GifFrameJob>& slot = ring_[handed_ % ring_.size()];
    if (!slot) slot.reset(new (std::nothrow) GifFrameJob);
    if (!slot) return nullptr;
    slot->done = false;
    slot->kept = -1;
    return slot.get();
}

bool GifCoder::submit(GifOutput& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    GifFrameJob& job = *ring_[handed_ % ring_.size()];
    ++handed_;
    if (size_t{job.rect.width} * job.rect.height < kHandedPixels && taken_ + 1 == handed_) {
        ++taken_;
        lock.unlock();
        codeFrameJob(job, *scratch_[0]);
        lock.lock();
        job.done = true;
    } else if (idle_ < handed_ - taken_ && workers_.size() < mostWorkers_) {
        addWorker();
    }
    if (workers_.empty()) return writeOldest(out, lock);
    toCode_.notify_one();
    // What is done already goes out now, so that the window does not fill up waiting.
    while (!failed_ && written_ < handed_ && ring_[written_ % ring_.size()]->done) writeOldest(out, lock);
    return !failed_;
}

bool GifCoder::drain(GifOutput& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!failed_ && written_ < handed_) writeOldest(out, lock);
    return !failed_;
}

}  // namespace pwcore
