// SPDX-License-Identifier: MIT
#include "limits.h"

#include <cinttypes>

namespace pwcore {

// Fills in a reader's limits and checks sizes, frame counts and memory against them, recording the
// reason in the caller's Failure. checkSize() ends in checkMemory(), so one call covers both; a
// value equal to its limit passes.
Limits Limits::from(const pw_limits& given) {
    Limits limits;
    if (given.max_width) limits.maxWidth = given.max_width;
    if (given.max_height) limits.maxHeight = given.max_height;
    if (given.max_pixels) limits.maxPixels = given.max_pixels;
    if (given.max_frames) limits.maxFrames = given.max_frames;
    if (given.max_memory) limits.maxMemory = given.max_memory;
    return limits;
}

pw_result Limits::checkSize(const char* format, uint64_t width, uint64_t height, Failure& failure) const {
    // A size of 0 is reported as corrupt data, not as a limit.
    if (width == 0 || height == 0)
        return failure.set(PW_ERROR_CORRUPT, "%s: the picture is %" PRIu64 " x %" PRIu64 " pixels", format, width,
                           height);
    // The sides are tested first, so the product is formed only from values that fit 32 bits and
    // cannot overflow.
    if (width > maxWidth || height > maxHeight || width * height > maxPixels)
        return failure.set(PW_ERROR_LIMIT,
                           "%s: %" PRIu64 " x %" PRIu64 " pixels is over the limit (%" PRIu32 " x %" PRIu32
                           ", %" PRIu64 " pixels)",
                           format, width, height, maxWidth, maxHeight, maxPixels);
    // Counted at 3 bytes a pixel, as for RGB: 65535 x 4096 needs 805294080 bytes, within the
    // default of 1073741824.
    return checkMemory(format, width * height * 3, failure);
}

pw_result Limits::checkFrames(const char* format, uint64_t frames, Failure& failure) const {
    if (frames > maxFrames)
        return failure.set(PW_ERROR_LIMIT, "%s: %" PRIu64 " frames is over the limit of %" PRIu32, format, frames,
                           maxFrames);
    return PW_OK;
}

pw_result Limits::checkMemory(const char* format, uint64_t bytes, Failure& failure) const {
    if (bytes > maxMemory)
        return failure.set(PW_ERROR_LIMIT, "%s: %" PRIu64 " bytes of pictures is over the limit of %" PRIu64, format,
                           bytes, maxMemory);
    return PW_OK;
}

}  // namespace pwcore
