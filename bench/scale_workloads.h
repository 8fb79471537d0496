// SPDX-License-Identifier: MIT
// The files of the scale rows, made from fixed seeds the first time a row asks for one
// and kept in the run's folder: the benchmark's two kinds of picture at 1, 4, 16 and 64
// megapixels, and flics of any number of frames.
#pragma once

#include <string>

namespace pwbench {

// Sides of the square pictures of the scale rows: 1, 4, 16 and 64 megapixels.
constexpr int kScaleSides[] = {1024, 2048, 4096, 8192};

// An 8-bit BMP (pcx false) or a version 5 PCX of the photo-like or the flat picture.
std::string scalePicture(const std::string& folder, bool pcx, bool photo, int side);

// An FLI of 160 x 100 pixels: a full first picture (byte runs and its palette), then
// frames that each move a small square of noise, as a sprite moves over a background.
std::string scaleFlic(const std::string& folder, int frames);
constexpr int kScaleFlicWidth = 160, kScaleFlicHeight = 100;

}  // namespace pwbench
