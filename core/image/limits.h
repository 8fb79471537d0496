// SPDX-License-Identifier: MIT
// A reader's limits with their defaults filled in, and the checks codecs make against
// them before they allocate. Internal to the core.
#pragma once

#include <cstdint>

#include "failure.h"
#include "pixelwren/common.h"

namespace pwcore {

struct Limits {
    uint32_t maxWidth = PW_DEFAULT_MAX_WIDTH;
    uint32_t maxHeight = PW_DEFAULT_MAX_HEIGHT;
    uint64_t maxPixels = PW_DEFAULT_MAX_PIXELS;
    uint32_t maxFrames = PW_DEFAULT_MAX_FRAMES;
    uint64_t maxMemory = PW_DEFAULT_MAX_MEMORY;

    // Fields of 0 in given keep the defaults.
    static Limits from(const pw_limits& given);
    // PW_OK, or PW_ERROR_LIMIT with a reason that names the format ("PCX: 70000 x 3 ...").
    pw_result checkSize(const char* format, uint64_t width, uint64_t height, Failure& failure) const;
    pw_result checkFrames(const char* format, uint64_t frames, Failure& failure) const;
    pw_result checkMemory(const char* format, uint64_t bytes, Failure& failure) const;
};

}  // namespace pwcore
