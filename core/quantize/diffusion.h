// SPDX-License-Identifier: MIT
// Error diffusion that keeps flat areas and edges clean: Floyd-Steinberg's weights, with
// each pixel taking only part of the error of its neighbours where the picture has edges
// or grain (a map of them made first), the error carried limited so that it never builds
// up into streaks, and a little of it let go at every step. Plain diffusion sprinkles
// noise over edges and areas that one entry already matches; this keeps the dither where
// it smooths a gradient. Internal to the core (quantize.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "quantize/quantize.h"
#include "quantize/refine_palette.h"

namespace pwcore {

// How much of its neighbours' error each pixel takes, 0 (none) to 255 (all), from the
// contrast around it; made in `bands` threads. `map` holds width * height bytes.
void makeDitherMap(const RgbPicture& picture, unsigned bands, uint8_t* map);

// Maps every pixel with diffusion (serpentine, one thread: each pixel waits for the error
// of those before it). With `sums`, each entry's sums of the original colours of the
// pixels that took it, for a move of the palette towards the dithered result.
void mapWithDiffusion(const RgbPicture& picture, const uint8_t* map, const Color* palette, uint16_t entries,
                      uint8_t* indices, size_t indexStride, ColorSums* sums);

}  // namespace pwcore
