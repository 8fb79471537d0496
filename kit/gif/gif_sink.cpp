// SPDX-License-Identifier: MIT
#include "gif_sink.h"

#include <algorithm>
#include <cstring>

#include "platform/safe_file.h"

GifSink::~GifSink() { discard(); }

bool GifSink::open(const char* target) {
    // Only the pointer is kept, so the string must last until commit().
    target_ = target;
    file_ = target ? CreateTempBeside(target, tempPath_, sizeof tempPath_) : HFILE_ERROR;
    ok_ = file_ != HFILE_ERROR;
    return ok_;
}

// _lwrite counts in 16 bits: 64 KiB and more go in pieces, or the count would wrap.
void GifSink::write(const uint8_t* bytes, size_t count) {
    constexpr size_t kMostPerCall = 0x8000;
    for (size_t at = 0; ok_ && at < count; at += kMostPerCall) {
        const auto n = static_cast<UINT>(count - at < kMostPerCall ? count - at : kMostPerCall);
        if (_lwrite(file_, bytes + at, n) != static_cast<int32_t>(n)) ok_ = false;
    }
}

void GifSink::flush() {
    if (used_ == 0) return;
    write(buffer_, used_);
    used_ = 0;
}

bool GifSink::send(const uint8_t* bytes, size_t count) {
    // Every byte goes through the buffer: _lwrite counts in 16 bits, so no write may be
    // larger than the buffer, which stays below 64 KiB.
    while (count > 0) {
        if (used_ == kBufferSize) flush();
        const size_t n = std::min(count, kBufferSize - used_);
        std::memcpy(buffer_ + used_, bytes, n);
        used_ += n;
        bytes += n;
        count -= n;
    }
    return ok_;
}

bool GifSink::commit() {
    if (file_ == HFILE_ERROR) return false;
    // The last write can fail too, so ok_ is tested only after the flush.
    flush();
    if (!ok_) {
        discard();
        return false;
    }
    const bool placed = CommitTempFile(file_, tempPath_, target_) != FALSE;
    // With the handle forgotten, the destructor's discard() leaves the placed file alone.
    file_ = HFILE_ERROR;
    tempPath_[0] = 0;
    ok_ = false;
    return placed;
}

void GifSink::discard() {
    if (file_ != HFILE_ERROR) DiscardTempFile(file_, tempPath_);
    file_ = HFILE_ERROR;
    tempPath_[0] = 0;
    used_ = 0;
    ok_ = false;
}
