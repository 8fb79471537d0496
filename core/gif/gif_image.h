// SPDX-License-Identifier: MIT
// The image whose descriptor giflib has just read: where it lies and whether it has
// colours, the facts a screen draws it by, and its rows in the order the file holds
// them. Internal to the core (the kit's GIF reader shares it).
#pragma once

#include <gif_lib.h>

#include <cstdint>

#include "gif/gif_screen.h"
#include "image/failure.h"

namespace pwcore {

// The image of frame k (from 0) inside the screen, and a colour table for it: PW_OK, or
// PW_ERROR_CORRUPT with the reason.
pw_result checkGifImage(const GifFileType* gif, uint32_t k, Failure& failure);

// A checked image as a screen draws it.
struct GifImageFacts {
    GifPlacement placement;
    int delay;  // hundredths of a second, as the file gives it
    bool interlaced;
    uint32_t colorCount;
    uint32_t colors[256];  // 0xRRGGBB: the image's own table, or the file's
};
void takeGifImage(const GifFileType* gif, const GraphicsControlBlock& control, GifImageFacts& facts);

// The image's rows, width values each, into pixels (row y at y * width), in the order the
// file holds them: in four passes when interlaced. rowDone (height bytes, or null) marks
// each row read, so that an image cut short shows only those. False when giflib fails,
// with the row it failed at in failedRow.
bool readGifRows(GifFileType* gif, const GifImageFacts& facts, uint8_t* pixels, uint8_t* rowDone, uint32_t& failedRow);

}  // namespace pwcore
