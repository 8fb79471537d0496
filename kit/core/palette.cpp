// SPDX-License-Identifier: MIT
// The default palette: the system's static colours around the kit's 236 (or 240).
#include <array>

#include "pixelwren.h"

namespace {

// Each row gives one block of 24 hues its five intensities, rising from level 0 to level 4. Rows
// in a group of three share their top value (255, 113, then 64), while the lowest value climbs, so
// the colours grow paler.
constexpr uint8_t kLevels[9][5] = {
    {0, 64, 125, 190, 255},  {125, 157, 190, 222, 255}, {182, 198, 218, 234, 255},
    {0, 28, 56, 85, 113},    {56, 68, 85, 97, 113},     {80, 89, 97, 105, 113},
    {0, 16, 32, 48, 64},     {32, 40, 48, 56, 64},      {44, 48, 52, 60, 64}};

// The 24 hues of a block, as level numbers of red, green and blue.
constexpr uint8_t kHues[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};

// Rows 0 to 21 come from head, 22 to 237 from the nine blocks of 24, and two more make 240. For
// example, b = 1 and h = 2 give row 48, {190, 125, 255}.
constexpr std::array<ColorTriple, 240> buildDefaultColors() {
    std::array<ColorTriple, 240> t{};
    const ColorTriple head[22] = {
        {192, 220, 192}, {166, 202, 240},
        // the 16 EGA colours in EGA order
        {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}, {170, 0, 170},
        {170, 85, 0}, {170, 170, 170}, {85, 85, 85}, {85, 85, 255}, {85, 255, 85},
        {85, 255, 255}, {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
        // greys
        {0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}};
    for (int i = 0; i < 22; ++i) t[i] = head[i];
    for (int b = 0; b < 9; ++b)
        for (int h = 0; h < 24; ++h)
            t[22 + 24 * b + h] = {kLevels[b][kHues[h][0]], kLevels[b][kHues[h][1]],
                                  kLevels[b][kHues[h][2]]};
    // With 8 bits or more these two rows go unused, since entry 245 takes row 237; below that they
    // fill entries 246 and 247.
    t[238] = {255, 251, 240};
    t[239] = {160, 160, 164};
    return t;
}

// Needs palPalEntry complete, system entries included, and swaps red and blue because RGBQUAD
// stores blue first.
void rebuildColorTable() {
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = pwState.logPalette.palPalEntry[i];
        pwState.colorTable[i] = {e.peBlue, e.peGreen, e.peRed, 0};
    }
}

}  // namespace

const std::array<ColorTriple, 240> defaultColors = buildDefaultColors();

HPALETTE pwDefaultPalette() {
    PALETTEENTRY* entries = pwState.logPalette.palPalEntry;
    HDC screen = GetDC(0);
    int first, last;  // the entries filled from the table
    if (pwDisplayDepth() >= 8) {
        GetSystemPaletteEntries(screen, 0, 10, entries);
        GetSystemPaletteEntries(screen, 246, 10, entries + 246);
        first = 10;
        last = 245;
    } else {
        GetSystemPaletteEntries(screen, 0, 8, entries);
        // The upper eight of the 16 system colours go to the palette's top end, entries 248 to
        // 255.
        GetSystemPaletteEntries(screen, 8, 8, entries + 248);
        first = 8;
        last = 247;
    }
    ReleaseDC(0, screen);
    // Entry k holds row k - 8 in both layouts, and can be animated in place.
    for (int k = first; k <= last; ++k) {
        // Entry 10 gets row 2, black; rows 0 and 1 are reached only when first is 8.
        const ColorTriple& c = defaultColors[k - 8];
        entries[k] = {c.red, c.green, c.blue, PC_RESERVED};
    }
    rebuildColorTable();
    pwState.logPalette.palVersion = 0x300;
    pwState.logPalette.palNumEntries = 256;
    return CreatePalette(&pwState.logPalette);
}

int16_t pwRealize(HPALETTE palette) {
    pwState.palette = palette;
    HPALETTE previous = SelectPalette(pwState.dc, palette, FALSE);
    RealizePalette(pwState.dc);
    // Only the first palette replaced is kept, for pwShutdown to select again; later calls get
    // back the kit's own.
    if (pwState.savedPalette == 0) pwState.savedPalette = previous;
    return PW_OK;
}
