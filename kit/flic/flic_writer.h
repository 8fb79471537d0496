// SPDX-License-Identifier: MIT
// The state of a flic being written (PwFlicWriter of pixelwren.h). The frames are encoded
// by the core's flic animation, which gathers them in memory, as the header that comes
// first counts them; the file is written only at the end, so that the kit's file handle
// and I/O buffer stay free for the pictures read between frames. Internal to the kit.
#pragma once

#include <string>

#include "flic/flic_animation.h"
#include "kit/core/pixelwren.h"

struct PwFlicWriter {
    std::string path;
    uint16_t flags = 0;
    uint32_t delayMs = 0;
    uint16_t rounded = 0;  // frames whose colours were rounded to 6 bits
    bool failed = false;
    pwcore::flic::Animation animation;

    bool flc() const { return (flags & PW_FLIC_FLC) != 0; }
};
