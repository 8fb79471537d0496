// SPDX-License-Identifier: MIT
// A flic's frames decoded one ahead, on a thread of their own, while the caller writes
// the frames before: each decoded frame is copied into one of a few images, handed out
// in order. Several frames ahead, neither thread waits on each wake-up of the other. The frames and reasons are those the flic's own next() gives, in the same order.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core_picture.h"

class FlicAhead {
public:
    // Decodes frames 2 to last of flic, whose first frame is decoded already; flic is
    // not to be used until this is gone.
    FlicAhead(CoreFlic& flic, long last);
    ~FlicAhead();
    FlicAhead(const FlicAhead&) = delete;
    FlicAhead& operator=(const FlicAhead&) = delete;

    // The next frame as flic.next() decodes it, with its reason; frame() holds it until
    // the next call.
    Decoded next(std::string& why);
    const pw_image* frame() const { return slots_[(taken_ - 1) % slots_.size()].image.get(); }

private:
    struct Slot {
        CoreImage image;
        Decoded decoded = Decoded::Refused;
        std::string why;
    };
    void decodeAll(long last);
    bool keep(Slot& slot);

    CoreFlic& flic_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    long made_ = 0, taken_ = 0;  // frames decoded into a slot, and handed out
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};
