// SPDX-License-Identifier: MIT
// pwFlicColors: the player's palette as a file's own table.
#include <cstring>

#include "kit/core/pixelwren.h"

int16_t pwFlicColors(PwColorTable* table) {
    if (!table) return PW_NOT_THIS_FORMAT;
    table->first = 0;
    table->count = 256;
    std::memcpy(table->colors, flicPalette, sizeof flicPalette);
    return PW_OK;
}
