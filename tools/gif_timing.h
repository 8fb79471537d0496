// SPDX-License-Identifier: MIT
// A GIF's frame times at a flic's one speed: which speed, and how many flic frames each
// GIF frame takes at it.
#pragma once

#include <cstdint>
#include <vector>

struct FlicTiming {
    uint32_t speed = 0;               // in the flic's units: 1/70 s for FLI, ms for FLC
    std::vector<uint32_t> repeats;    // flic frames for each GIF frame, each at least 1
    uint64_t frames = 0;              // their sum
    bool withinHalf = false;          // every frame's start within half its own delay
};

// The one speed whose flic frames come nearest to every GIF frame's start (the sum of
// the delays before it) and to the loop's end, each error measured in halves of that
// frame's own delay; of equal errors, the slowest. withinHalf tells whether every error
// is within half the delay. The flic holds at most twice the frames that the GIF's time
// holds at its shortest delay (twice the GIF's frames when every delay is the same), so
// that a small common step of the delays is not taken at any cost; and at most 65,535.
// delaysMs: each frame's, at least 1; ticksPerSecond: 70 for FLI, 1000 for FLC.
FlicTiming flicTimingOf(const std::vector<uint32_t>& delaysMs, uint32_t ticksPerSecond);
