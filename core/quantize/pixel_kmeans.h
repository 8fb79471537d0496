// SPDX-License-Identifier: MIT
// Lloyd's k-means passes over every pixel of a picture of too many colours to count one
// by one: each pass maps every pixel to its nearest entry, in bands of rows on threads,
// and moves each entry onto the mean of its pixels. The sums are integers, added band
// after band, so that any number of threads gives the same palette. Internal to the core
// (quantize.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "quantize/quantize.h"

namespace pwcore {

// Refines palette[0 .. entries-1] by at most `passes` moves and writes, for each pixel,
// the index of its nearest entry in the final palette.
void refineOverPixels(const RgbPicture& picture, int passes, unsigned bands, Color* palette, uint16_t entries,
                      uint8_t* indices, size_t indexStride);

// Every pixel to its nearest entry, on `bands` threads.
void mapToNearest(const RgbPicture& picture, const Color* palette, uint16_t entries, unsigned bands,
                  uint8_t* indices, size_t indexStride);

}  // namespace pwcore
