// SPDX-License-Identifier: MIT
// Loading colours into a run of palette entries, shown at once.
#include <algorithm>
#include <iterator>

#include "pixelwren.h"

int16_t pwSetColors(uint16_t start, uint16_t count, const ColorTriple* colors) {
    if (pwState.active < 0 || count == 0 || !colors) return PW_OK;
    // Entries stop at 255; a run reaching past it is cut there.
    if (start >= 256) return PW_OK;
    if (start + count > 256) count = static_cast<uint16_t>(256 - start);
    PALETTEENTRY* entries = pwState.logPalette.palPalEntry;
    for (uint16_t i = 0; i < count; ++i)
        entries[start + i] = {colors[i].red, colors[i].green, colors[i].blue, PC_RESERVED};
    for (uint16_t i = 0; i < count; ++i) {
        const PALETTEENTRY& e = entries[start + i];
        pwState.colorTable[start + i] = {e.peBlue, e.peGreen, e.peRed, 0};
    }
    if (pwState.wingDC != 0)
        pwState.wingSetDIBColorTable(pwState.wingDC, start, count, pwState.colorTable + start);
    else if (pwState.colorUse == DIB_RGB_COLORS)
        std::copy(std::begin(pwState.colorTable), std::end(pwState.colorTable),
                  reinterpret_cast<RGBQUAD*>(pwState.bits - sizeof pwState.colorTable));
    AnimatePalette(pwState.palette, start, count, entries + start);
    return PW_OK;
}
