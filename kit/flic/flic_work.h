// SPDX-License-Identifier: MIT
// How often the flic player has done its whole-picture work since the program started:
// what tests read to see that a frame's work follows its bytes, not its count of chunks.
// Not part of the public header.
#pragma once

#include <cstdint>

struct FlicWork {
    uint64_t reductions;  // palette reductions run
    uint64_t clears;      // black chunks that cleared the whole of the flic's rectangle
    uint64_t blackPixels; // pixels that black chunks wrote
};
// Counted where the work is done.
extern FlicWork flicWork;
inline FlicWork flicWorkDone() { return flicWork; }
