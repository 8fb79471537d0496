// SPDX-License-Identifier: MIT
// What kit files keep for one virtual buffer, let go when that buffer is freed, so that
// nothing the size of a freed picture stays behind. Internal to the kit.
#pragma once

#include <cstdint>

void releaseFlicCanvasOf(const uint8_t* bits);  // kit/flic/flic_canvas.cpp: the flic's own values
