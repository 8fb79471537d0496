// The state of a flic being written (PwFlicWriter of pixelwren.h). Frames are encoded as
// they come and gathered in memory, as the header that comes first counts them; the file
// is written only at the end, so that the kit's file handle and I/O buffer stay free for
// the pictures read between frames. Internal to the kit.
#pragma once

#include <array>
#include <string>

#include "flic_encode.h"

struct PwFlicWriter {
    std::string path;
    uint16_t width = 0, height = 0;
    uint16_t flags = 0;
    uint32_t delayMs = 0;
    uint16_t frames = 0;
    uint16_t rounded = 0;  // frames whose colours were rounded to 6 bits
    bool failed = false;
    // Pictures of width x height indices and palettes in the file's components.
    FlicBytes first, last, now;
    std::array<ColorTriple, 256> firstColors{}, lastColors{}, nowColors{};
    FlicBytes body;             // the frame chunks so far
    uint32_t secondFrame = 0;   // where the second frame starts in body
    FlicBytes colors, picture, trial;  // one frame's sub-chunk data

    bool flc() const { return (flags & PW_FLIC_FLC) != 0; }
    FlicPicture pictureOf(const FlicBytes& pixels) const { return {pixels.data(), width, height}; }
};

// Appends the frame chunk that turns before (nullptr: nothing shown yet) into now.
void appendFlicFrame(PwFlicWriter& w, const FlicBytes* before, const ColorTriple* colorsBefore,
                     const FlicBytes& now, const ColorTriple* colorsNow);
// The 128-byte header of the whole file, of bodySize bytes of frames.
void makeFlicHeader(const PwFlicWriter& w, uint32_t bodySize, uint8_t* header);
