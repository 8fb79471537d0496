// SPDX-License-Identifier: MIT
// The nearest palette entry of a colour by squared distance in RGB, exact, with no table
// to fill first: the entries sorted along the channel where they spread most, searched
// outwards from the colour's place until that channel alone is farther than the best
// found. For a few thousand look-ups against a palette that changes between them (the
// refinement passes); NearestColor serves the pixels of large pictures. Internal to the
// core (refine_palette.cpp).
#pragma once

#include <cstdint>

#include "quantize/quantize.h"

namespace pwcore {

class PaletteSearch {
public:
    PaletteSearch(const Color* palette, uint16_t count);

    uint8_t nearest(int red, int green, int blue) const;

private:
    int distance(int at, int red, int green, int blue) const {
        const int r = red - red_[at], g = green - green_[at], b = blue - blue_[at];
        return r * r + g * g + b * b;
    }

    int axis_ = 0;  // the sorting channel: 0 red, 1 green, 2 blue
    uint16_t count_;
    int key_[256], red_[256], green_[256], blue_[256];
    uint8_t entry_[256];  // the palette index of each sorted place
};

}  // namespace pwcore
