// SPDX-License-Identifier: MIT
// What the displays leave behind for the exact writers: the colour table of the picture
// that the last display put in the active buffer (pwShownColors gives it). Internal to
// the kit.
#pragma once

#include <cstdint>

#include "pixelwren.h"

// Every display forgets the last table as it starts, so that a refused or partial
// picture leaves none behind.
void forgetShownColors();
// The display has drawn its picture: pixel value first + i shows colors[i], for i < count.
void recordShownColors(uint16_t first, uint16_t count, const ColorTriple* colors);
