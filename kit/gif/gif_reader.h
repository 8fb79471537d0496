// SPDX-License-Identifier: MIT
// The state of an animated GIF being read (PwGifReader of pixelwren.h): its frames, read
// whole by the core's GIF reading (gif/gif_image.h), and the screen that they are composed
// on as a viewer shows them (the core's, gif/gif_screen.h). A colour keeps its index while frames show it, so that a flic made of
// the frames holds, in its deltas and palette chunks, only what changed. Internal to the kit.
#pragma once

#include <cstdint>
#include <vector>

#include "gif/gif_screen.h"
#include "kit/core/pixelwren.h"

// One frame as the file holds it, read within the screen.
struct PwGifFrame {
    int left, top, width, height;
    int disposal, transparent, delay;
    std::vector<uint32_t> colors;  // 0xRRGGBB: the frame's own table, or the file's
    std::vector<uint8_t> pixels;   // width x height, top row first (interlaced rows put in place)
};

struct PwGifReader {
    int screenWidth = 0, screenHeight = 0;
    std::vector<PwGifFrame> frames;
    uint16_t next = 0;
    uint32_t background = 0;
    bool screenMade = false;
    pwcore::GifScreen screen;           // composed as the core's reader composes it
    pwcore::GifScreenEntries entries;  // and given the same entries

    int width() const { return screenWidth; }
    int height() const { return screenHeight; }
};
