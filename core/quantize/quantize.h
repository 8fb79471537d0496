// SPDX-License-Identifier: MIT
// Fitting a true-colour picture into a palette of at most 256 entries: the quantizer
// behind pw_quantize, which the kit also fits its true-colour pictures with (its 8-bit
// pair-merging reduction stays for 256-colour pictures). Internal to the core; it
// includes none of the core's public headers, whose names clash with the kit's, so that
// the kit can include it too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pwcore {

// A palette colour, laid out as pw_color is (and the kit's ColorTriple).
struct Color {
    uint8_t red, green, blue;
    bool operator==(const Color&) const = default;
};
static_assert(sizeof(Color) == 3);

// Rows of red, green, blue bytes, top row first.
struct RgbPicture {
    const uint8_t* pixels;
    uint32_t width, height;
    size_t stride;  // bytes from one row to the next
};

// Chooses at most `colors` (1 to 256) palette colours for the picture and writes, for each
// pixel, the index (0 .. colors-1) of its colour: `indices` holds height rows of width bytes,
// `indexStride` apart, top row first. With `dither`, error diffusion (diffusion.h).
// `threads`: 0 for one per online core, 1 for the calling thread alone; the result is the
// same for any number. Returns the number of palette entries written (at most the
// distinct colours), or 0 when the picture is empty or `colors` is out of range.
uint16_t quantizePicture(const RgbPicture& picture, uint16_t colors, bool dither, Color* palette,
                         uint8_t* indices, size_t indexStride, unsigned threads = 0);

}  // namespace pwcore
