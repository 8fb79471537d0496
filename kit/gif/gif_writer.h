// SPDX-License-Identifier: MIT
// The state of an animated GIF being written (PwGifWriter of pixelwren.h): the core's GIF
// animation writer (gif/gif_animation.h), which the kit shares, over a file of the kit's
// own. Internal to the kit.
#pragma once

#include "gif/gif_animation.h"
#include "gif_picture.h"
#include "gif_sink.h"

struct PwGifWriter {
    GifSink sink;
    pwcore::GifAnimation animation;
};

// pwGifFrame for a frame of which only the rows in mayDiffer can hold other values than
// the frame before it (the flic player knows which rows it drew).
int16_t storeGifFrame(PwGifWriter* gif, const PwColorTable* table, uint16_t delay, pwcore::GifRows mayDiffer);
