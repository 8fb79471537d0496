// Fitting a true-colour picture into a palette of at most 256 entries. The 8-bit
// pair-merging reduction (pwReduceColors) stays for 256-colour pictures; this is for
// pictures whose pixels carry their own colours.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixelwren.h"

// Rows of red, green, blue bytes, top row first.
struct RgbPicture {
    const uint8_t* pixels;
    uint32_t width, height;
    size_t stride;  // bytes from one row to the next
};

// Chooses at most `colors` (1 to 256) palette colours for the picture and writes, for each
// pixel, the index (0 .. colors-1) of its colour: `indices` holds height rows of width bytes,
// `indexStride` apart, top row first. With `dither`, Floyd-Steinberg error diffusion.
// Returns the number of palette entries written (at most the distinct colours), or 0 when
// the picture is empty or `colors` is out of range.
uint16_t quantizePicture(const RgbPicture& picture, uint16_t colors, bool dither, ColorTriple* palette,
                         uint8_t* indices, size_t indexStride);
