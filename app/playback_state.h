// SPDX-License-Identifier: MIT
// Where the program's flic stands, and its playback by the window's timer.
#pragma once

#include <cstdint>

struct FlicPlayback {
    uint16_t frame;             // the frame shown, counted from 1; 0 when it is not known
    bool playing;               // the timer steps the flic
    uint32_t startedAt;         // GetTickCount() from which the frames are timed
    uint32_t played;            // frames shown since startedAt
    // The header's speed as a fraction of milliseconds, so that frame k's time is exact:
    // 1000 x speed / 70 in an FLI, speed / 1 in an FLC.
    uint32_t frameMsNumerator;
    uint32_t frameMsDenominator;
};
