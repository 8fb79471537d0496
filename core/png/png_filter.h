// SPDX-License-Identifier: MIT
// PNG's row filters, written by the core itself so that the filtered rows can be given
// to any deflater: each of the five filter types for every row, or for each row the
// type whose bytes, read as signed, sum to the least (a cheap guess at what deflates
// best). Internal to core/png.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pwcore {

enum class PngFilter : uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4, adaptive = 5 };

// The packed rows of a picture: rowBytes each, bpp bytes a pixel for the filters (1 below
// 8 bits a pixel).
struct PackedRows {
    const uint8_t* bytes;
    size_t rowBytes;
    uint32_t height;
    uint32_t bpp;
    const uint8_t* row(uint32_t y) const { return bytes + size_t{y} * rowBytes; }
};

// Writes row y filtered by mode into out (rowBytes + 1 bytes: the type, then the row).
// scratch holds 2 * rowBytes bytes for the adaptive choice.
void filterPngRow(const PackedRows& rows, uint32_t y, PngFilter mode, uint8_t* out, uint8_t* scratch);

}  // namespace pwcore
