// SPDX-License-Identifier: MIT
// Nearest-neighbour stretching of an 8-bit picture into a client area. Internal to
// platform/.
#pragma once

#include "backend.h"

namespace platform {

// Rows are stored bottom-up, stride bytes apart.
struct SourceImage {
    const uint8_t* bits = nullptr;
    int width = 0, height = 0, stride = 0;
};

// The destination rectangle and the source rectangle, the source's rows counted from
// its top row.
struct DestRect {
    int x, y, width, height;
    int srcX, srcTop, srcWidth, srcHeight;
};

// Stretches with integer stepping (no division per pixel), clipping both sides;
// translate gives the surface value of each pixel value. Gives the number of rows
// written and the area changed.
int stretchRows(Surface& surface, const DestRect& dest, const SourceImage& source,
                const uint32_t* translate, RECT& changed);

// Stretches into the client area of a window DC, with the colour table of the source
// given either as colours or as indices into the DC's selected palette.
int stretchIntoDC(HDC dc, const DestRect& dest, const SourceImage& source,
                  const RGBQUAD* rgbTable, const WORD* indexTable);

}  // namespace platform
