// SPDX-License-Identifier: MIT
#include "flic_delay.h"

#include "platform/winapi.h"

void waitFlicDelay(uint16_t ticks) {
    if (ticks == 0) return;
    // Only the low 16 bits count, compared modulo 65536, so the wait survives the
    // counter's wrap.
    const auto start = static_cast<uint16_t>(GetTickCounter());
    while (static_cast<uint16_t>(GetTickCounter() - start) < ticks) {
    }
}
