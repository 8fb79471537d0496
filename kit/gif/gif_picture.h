// SPDX-License-Identifier: MIT
// The frame in the active buffer as the GIF writer (gif/gif_picture.h of the core) takes
// it. Internal to the kit.
#pragma once

#include <cstdint>

#include "gif/gif_picture.h"
#include "kit/core/pixelwren.h"

inline uint32_t colorKey(const ColorTriple& c) { return pwcore::colorKey(c.red, c.green, c.blue); }

// The active buffer's top-left width x height pixels, as values of the table (pixel
// first + i is value i) whose colours are keys.
class ActiveFrame final : public pwcore::GifFrameRows {
public:
    uint8_t first;
    uint8_t* scratch;  // a row of width values, for rows whose values must be shifted

    ActiveFrame(const PwColorTable& table, uint16_t frameWidth, uint16_t frameHeight, uint8_t* scratchRow);
    const uint8_t* row(uint32_t y) const override;
};
