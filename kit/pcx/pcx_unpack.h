// SPDX-License-Identifier: MIT
// Turning one decoded PCX line into buffer pixels. One routine per kind of line, chosen
// once per image from the header's bits per pixel and planes.
#pragma once

#include <cstdint>

struct PcxLine {
    const uint8_t* bytes;   // the decoded line
    uint32_t kept;          // how many of its bytes are there
    uint32_t bytesPerLine;  // of one plane
    int8_t planes;
};

// Stores count pixels, the line's columns first .. first + count - 1, at dest. Columns
// that the line's bytes do not reach (a bytesPerLine too small for the width) are
// stored as if their bits were 0.
using PcxUnpacker = void (*)(const PcxLine& line, uint32_t first, uint32_t count, uint8_t* dest);

PcxUnpacker choosePcxUnpacker(uint8_t bitsPerPixel, int8_t planes);

// The bits of one pixel as those routines take them: 8, 4 or 2 from the first plane, 1
// for any other one-plane depth, else one bit from each of up to four planes.
unsigned pcxPixelBits(uint8_t bitsPerPixel, int8_t planes);
