// SPDX-License-Identifier: MIT
// A whole PNG file made by the core itself, for the core's writer and the kit's alike, so
// that the same picture gives the same bytes through either: the rows packed at the
// picture's depth, filtered and deflated in the way that a trial on the picture (or on a
// sample of its rows, for a large one) finds smallest, and the chunks around them.
// effort 0 keeps to ways that take a few passes' time over the picture; effort 1 also
// writes the best filterings with the strongest deflaters (png_assemble.cpp tells which).
// Pure: no state, no I/O but through write. Internal to core/png.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pwcore {

struct PngPicture {
    uint32_t width, height;
    uint8_t bits;       // a sample: 1, 2, 4 or 8
    uint8_t colorType;  // 3 (indexed, bits 1 to 8) or 2 (RGB, 8 bits)
    const uint8_t* plte;  // entries x (red, green, blue), indexed only
    uint16_t entries;
};

// The picture's row y: one byte a pixel (its index) or three (red, green, blue); valid
// until the next call.
using PngRowAt = const uint8_t* (*)(const void* user, uint32_t y);
// Takes the next bytes of the file; false when it could not.
using PngWriteBytes = bool (*)(void* user, const uint8_t* bytes, size_t count);

enum class PngWritten { ok, noMemory, writeFailed };

PngWritten writePngFile(const PngPicture& picture, PngRowAt rowAt, const void* rowUser, int effort, PngWriteBytes write,
                        void* writeUser);

}  // namespace pwcore
