// SPDX-License-Identifier: MIT
// How often the flic player has done its whole-picture work since the program started:
// what tests read to see that a frame's work follows its bytes, not its count of chunks.
// Counted only where the kit is built for its tests and fuzz targets (PW_KIT_TEST_BUILD);
// elsewhere the counting compiles to nothing and no counter exists. Not part of the
// public header.
#pragma once

#include <cstdint>

struct FlicWork {
    uint64_t reductions;  // palette reductions run
    uint64_t clears;      // black chunks that cleared the whole of the flic's rectangle
    uint64_t blackPixels; // pixels that black chunks wrote
};

#ifdef PW_KIT_TEST_BUILD
// Counted where the work is done.
extern FlicWork flicWork;
inline FlicWork flicWorkDone() { return flicWork; }
inline void countFlicWork(uint64_t FlicWork::*counter, uint64_t amount = 1) { flicWork.*counter += amount; }
#else
inline void countFlicWork(uint64_t FlicWork::*, uint64_t = 1) {}
#endif
