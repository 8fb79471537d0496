// SPDX-License-Identifier: MIT
// What the exact writers share: the region they may write, the highest pixel value a
// region uses, and pixels taken back to the file's own values. Internal to the kit.
#pragma once

#include <cstdint>

#include "pixelwren.h"

// True when there is an active buffer and the rectangle lies inside it, corners in order.
bool regionInActiveBuffer(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy);
// True when the table can describe pixel values: 1 to 256 colours from first on.
bool usableColorTable(const PwColorTable* table);

// The highest value - first (taken modulo 256) among the region's pixels.
uint8_t highestFileValue(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, uint8_t first);
// out[i] = in[i] + add, modulo 256: with add = 256 - first, the file's own pixel values.
void rebasePixels(const uint8_t* in, uint32_t count, uint8_t add, uint8_t* out);
