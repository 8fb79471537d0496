// SPDX-License-Identifier: MIT
#include "flic_ahead.h"

#include <algorithm>
#include <cstring>

namespace {

// Frames decoded ahead at most: a few, within what they may hold.
size_t slotsFor(const CoreFlic& flic) {
    constexpr size_t kMostSlots = 8, kMostBytes = size_t{64} << 20;
    // The size_t comes first so the product isn't worked out in 32 bits, and the + 1 keeps the
    // divisor above zero. At 640 by 480 a frame counts 921601 bytes, so 72 would fit and the clamp
    // gives 8.
    const size_t frameBytes = size_t{flic.width()} * flic.height() * 3 + 1;
    // Never under 2, even for frames over the budget: one slot stays with the caller, and with no
    // other decodeAll would wait for ever.
    return std::clamp<size_t>(kMostBytes / frameBytes, 2, kMostSlots);
}

}  // namespace

FlicAhead::FlicAhead(CoreFlic& flic, long last)
    : flic_(flic), slots_(slotsFor(flic)), thread_([this, last] { decodeAll(last); }) {}

FlicAhead::~FlicAhead() {
    {
        // Set under the lock, so that decodeAll cannot miss it between its test and its sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// The flic's frame, its pixels and palette, into the slot's image (made on first use).
bool FlicAhead::keep(Slot& slot) {
    const pw_image* from = flic_.frame();
    if (!from) return false;
    const pw_pixels kind = pw_image_kind(from);
    // A kept image is made anew only when the pixel kind changes; the copy relies on the flic's
    // frames sharing one size.
    if (!slot.image || pw_image_kind(slot.image.get()) != kind) {
        pw_image* made = nullptr;
        if (pw_image_create(&made, kind, pw_image_width(from), pw_image_height(from)) != PW_OK) return false;
        slot.image.reset(made);
    }
    std::memcpy(pw_image_pixels(slot.image.get()), pw_image_const_pixels(from),
                pw_image_stride(from) * pw_image_height(from));
    uint32_t count = 0;
    const pw_color* palette = pw_image_palette(from, &count);
    return count == 0 || pw_image_set_palette(slot.image.get(), palette, count) == PW_OK;
}

void FlicAhead::decodeAll(long last) {
    for (long k = 2; k <= last; ++k) {
        Slot* slot = nullptr;
        {
            // With 8 slots and frame 1 taken, made_ stops at 8, since the next would land in slot
            // 0, still being read.
            std::unique_lock<std::mutex> lock(mutex_);
            // Every slot but the one handed out may be filled.
            changed_.wait(lock, [this] { return stopping_ || made_ - taken_ < static_cast<long>(slots_.size()) - 1; });
            if (stopping_) return;
            slot = &slots_[made_ % slots_.size()];
        }
        // Decoded without the lock: next() does not read this slot until made_ counts it.
        slot->decoded = flic_.next(slot->why);
        if (slot->decoded != Decoded::Refused && !keep(*slot)) {
            slot->decoded = Decoded::Refused;
            slot->why = "no memory for a frame";
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++made_;
        }
        changed_.notify_all();
        if (slot->decoded == Decoded::Refused) return;
    }
}

// Not to be called again after Refused, nor more than last - 1 times: the thread has ended and the
// wait would not.
Decoded FlicAhead::next(std::string& why) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++taken_;  // the frame handed out before is given back
    changed_.notify_all();
    changed_.wait(lock, [this] { return made_ >= taken_; });
    const Slot& slot = slots_[(taken_ - 1) % slots_.size()];
    why = slot.why;
    return slot.decoded;
}
