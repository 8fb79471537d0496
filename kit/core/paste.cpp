// SPDX-License-Identifier: MIT
// Stretching a region of the active buffer over a region of the bound DC.
#include "pixelwren.h"

int16_t pwPaste(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, int16_t newminx,
                int16_t newmaxx, int16_t newminy, int16_t newmaxy) {
    if (pwState.active < 0) return PW_OK;
    const int width = maxx - minx + 1, height = maxy - miny + 1;
    const int newWidth = newmaxx - newminx + 1, newHeight = newmaxy - newminy + 1;
    if (pwState.wingDC != 0) {
        pwState.wingStretchBlt(pwState.dc, newminx, newminy, newWidth, newHeight, pwState.wingDC,
                               minx, miny, width, height);
    } else {
        // The bitmap is stored bottom-up, so its source rows count from the bottom.
        const auto* header = reinterpret_cast<const BITMAPINFO*>(pwState.bits - pwState.headerSize);
        StretchDIBits(pwState.dc, newminx, newminy, newWidth, newHeight, minx, pwState.maxY - maxy,
                      width, height, pwState.bits, header, pwState.colorUse, SRCCOPY);
    }
    return PW_OK;
}
