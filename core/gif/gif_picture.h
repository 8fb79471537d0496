// SPDX-License-Identifier: MIT
// One frame of a GIF being written, as its colours: each pixel's value and the colour
// each value shows. Frames are compared by colour, not by value, so that a palette
// change that moves a colour to another value changes no pixel. Internal to the core
// (the kit's GIF writer shares it).
#pragma once

#include <cstdint>
#include <memory>

namespace pwcore {

// A colour packed as 0xRRGGBB, so that two colours compare as one word.
inline uint32_t colorKey(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
}

struct GifPicture {
    std::unique_ptr<uint8_t[]> pixels;  // width x height values, top row first
    uint32_t keys[256];                 // the colour of each value; black past the table

    // A pixel that shows another colour in `after` than in this picture.
    bool differs(const GifPicture& after, uint32_t i) const { return keys[pixels[i]] != after.keys[after.pixels[i]]; }
    // Whether each value shows the same colour in both, so that equal values are equal
    // colours (unequal ones may still be, where a table holds a colour twice).
    bool sameColors(const GifPicture& other) const;
};

struct GifRect {
    uint16_t x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width == 0; }
};

// A frame given to the writer: width x height values, row by row, whose colours are keys.
// The kit's frames lie in its active buffer, the core's in an image.
class GifFrameRows {
public:
    uint32_t keys[256];
    uint16_t width = 0, height = 0;

    // Row y of the frame as values.
    virtual const uint8_t* row(uint32_t y) const = 0;

protected:
    ~GifFrameRows() = default;
};

// Room for width x height values; false when the memory cannot be had.
bool makeGifPicture(GifPicture& picture, uint32_t pixels);
// The whole frame into picture.
void takeFrame(GifPicture& picture, const GifFrameRows& frame);
// The pixels of r only, from the frame or from another picture; the keys stay as they were.
void takeRect(GifPicture& picture, const GifFrameRows& frame, GifRect r);
void copyRect(GifPicture& picture, const GifPicture& from, GifRect r, uint16_t width);
// Rows [first, end) of the frame, the only ones that may hold other values than the
// picture before it.
struct GifRows {
    uint32_t first, end;
};

// The smallest rectangle that holds every pixel of the frame whose colour differs from
// the picture's; empty when none does. Under the same colours only the rows that may hold
// other values are looked at.
GifRect changedRect(const GifPicture& before, const GifFrameRows& frame, GifRows mayDiffer);

}  // namespace pwcore
