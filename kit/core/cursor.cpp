// SPDX-License-Identifier: MIT
// The graphics cursor: where a display asked to place at it puts the top-left corner.
#include "pixelwren.h"

int16_t pwMoveTo(int16_t x, int16_t y) {
    pwState.cursorX = x;
    pwState.cursorY = y;
    return PW_OK;
}
