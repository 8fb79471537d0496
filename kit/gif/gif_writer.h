// The state of an animated GIF being written (PwGifWriter of pixelwren.h). A frame is held
// back until the next one comes, so that a frame equal to it can add its delay instead of
// being stored again. Internal to the kit.
#pragma once

#include <gif_lib.h>

#include "gif_picture.h"
#include "gif_sink.h"
#include "gif_table.h"

struct PwGifWriter {
    PwGifWriter() = default;
    ~PwGifWriter();  // closes giflib's side when pwGifEnd did not
    PwGifWriter(const PwGifWriter&) = delete;
    PwGifWriter& operator=(const PwGifWriter&) = delete;

    GifSink sink;
    GifFileType* gif = nullptr;
    uint16_t width = 0, height = 0;
    GifPicture shown;    // the last frame stored: what a viewer shows now
    GifPicture pending;  // the frame held back
    GifRect pendingRect;        // where pending differs from shown
    uint32_t pendingDelay = 0;  // hundredths of a second
    bool hasPending = false;
    bool started = false;  // the screen, its table and the loop are stored
    bool failed = false;
    GifTable global;
    GifBytes best, trial;  // encodings of one frame, the smallest kept
    std::unique_ptr<uint8_t[]> row;  // one row of indices, or of shifted values
};

// Stores a frame: pending with its rectangle, over shown (none for the first frame).
bool writeGifFrame(PwGifWriter& w, const GifPicture& frame, const GifPicture* before, GifRect rect,
                   uint16_t delay);
// pwGifFrame for a frame of which only the rows in mayDiffer can hold other values than
// the frame before it (the flic player knows which rows it drew).
int16_t storeGifFrame(PwGifWriter* gif, const PwColorTable* table, uint16_t delay, GifRows mayDiffer);
