// SPDX-License-Identifier: MIT
// A long flic of film grain: 1,000 frames of 640 x 480 over one busy picture, each frame
// with its own scattered pixels a little off their colour, made from a fixed seed and
// written by the core's flic writer. What a GIF writer meets in a noisy film: every
// frame changes pixels all over the picture.
#pragma once

#include <string>

namespace pwbench {

constexpr int kNoisyFlicWidth = 640, kNoisyFlicHeight = 480, kNoisyFlicFrames = 1000;

// path, written unless it exists already; "" when it cannot be written.
std::string noisyFlic(const std::string& path);

}  // namespace pwbench
