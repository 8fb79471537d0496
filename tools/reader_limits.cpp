// SPDX-License-Identifier: MIT
#include "reader_limits.h"

namespace {

// Set once, before any reader is made or any thread started; read only after.
pw_limits capped{};

template <typename T>
T within(T wanted, T cap, T byDefault) {
    if (cap == 0) return wanted;
    const T value = wanted ? wanted : byDefault;
    return value < cap ? value : cap;
}

}  // namespace

void capReaderLimits(const pw_limits& cap) { capped = cap; }

pw_limits readerLimits(const pw_limits& wanted) {
    return {within(wanted.max_width, capped.max_width, PW_DEFAULT_MAX_WIDTH),
            within(wanted.max_height, capped.max_height, PW_DEFAULT_MAX_HEIGHT),
            within<uint64_t>(wanted.max_pixels, capped.max_pixels, PW_DEFAULT_MAX_PIXELS),
            within(wanted.max_frames, capped.max_frames, PW_DEFAULT_MAX_FRAMES),
            within<uint64_t>(wanted.max_memory, capped.max_memory, PW_DEFAULT_MAX_MEMORY)};
}
