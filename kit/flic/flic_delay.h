// SPDX-License-Identifier: MIT
// The wait between flic frames, on the system's tick counter.
#pragma once

#include <cstdint>

// Busy-waits until the low 16 bits of the tick counter have moved on by `ticks`.
void waitFlicDelay(uint16_t ticks);
