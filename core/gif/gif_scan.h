// SPDX-License-Identifier: MIT
// What a frame's rectangle holds: which values show there, which of them change colour,
// and how many runs of one value its rows have, stored as they are or with every
// unchanged pixel made transparent. LZW's output follows the runs closely, so they tell
// which way is smaller without encoding both. Internal to the core (the kit's GIF writer shares it).
#pragma once

#include "gif/gif_picture.h"

namespace pwcore {

struct RectUse {
    bool shown[256];
    bool changed[256];         // values of the pixels that show another colour than before
    uint32_t unchanged;        // pixels that keep their colour
    uint32_t opaqueRuns;       // runs of the values as they are
    uint32_t transparentRuns;  // runs with every unchanged pixel one value
};

// The rectangle r of frame over before (nullptr: over nothing, every pixel changes).
void scanRect(const GifPicture& frame, const GifPicture* before, GifRect r, uint16_t width, RectUse& use);

}  // namespace pwcore
