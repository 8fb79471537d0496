// SPDX-License-Identifier: MIT
#include "gif/gif_output.h"

#include <cstring>
#include <new>

namespace pwcore {

// Passes output to send() or, during a capture, into a block that never grows. reserve() empties
// the block and, when it must enlarge it, drops the old bytes even if the new memory fails.
bool GifBytes::reserve(size_t bytes) {
    size = 0;
    if (bytes <= capacity) return true;
    data.reset(new (std::nothrow) uint8_t[bytes]);
    capacity = data ? bytes : 0;
    return data != nullptr;
}

void GifOutput::put(const uint8_t* bytes, size_t count) {
    if (!ok_) return;
    if (!capture_) {
        ok_ = send(bytes, count);
        return;
    }
    // size never passes capacity, so the subtraction cannot wrap; with 10 bytes left, a put of 11
    // copies none.
    if (count > capture_->capacity - capture_->size) {
        ok_ = false;
        return;
    }
    std::memcpy(capture_->data.get() + capture_->size, bytes, count);
    capture_->size += count;
}

void GifOutput::captureInto(GifBytes* bytes) {
    capture_ = bytes;
    if (bytes) bytes->size = 0;
}

}  // namespace pwcore
