// SPDX-License-Identifier: MIT
#include "gif/gif_image.h"

#include <cstring>

namespace pwcore {

// Checks the image giflib has just described, copies what a screen needs out of giflib's
// structures, then decodes its rows. The order matters: takeGifImage reads a colour table without
// a null test, and readGifRows fills width * height bytes, so both rely on checkGifImage having
// passed.
pw_result checkGifImage(const GifFileType* gif, uint32_t k, Failure& failure) {
    const GifImageDesc& d = gif->Image;
    // On a screen 100 wide, an image at Left 90 may be 10 wide; 11 is refused.
    if (d.Left < 0 || d.Top < 0 || d.Width < 1 || d.Height < 1 || d.Width > gif->SWidth - d.Left ||
        d.Height > gif->SHeight - d.Top)
        return failure.set(PW_ERROR_CORRUPT, "GIF: frame %u lies outside the GIF's %d x %d screen (%d x %d at %d, %d)",
                           k + 1, gif->SWidth, gif->SHeight, d.Width, d.Height, d.Left, d.Top);
    if (!d.ColorMap && !gif->SColorMap)
        return failure.set(PW_ERROR_CORRUPT, "GIF: frame %u has no colour table, nor has the file", k + 1);
    return PW_OK;
}

void takeGifImage(const GifFileType* gif, const GraphicsControlBlock& control, GifImageFacts& facts) {
    const GifImageDesc& d = gif->Image;
    // The image's own table wins over the file's.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    // Entries from colorCount on keep what an earlier image left in facts.
    facts.colorCount = map->ColorCount < 256 ? static_cast<uint32_t>(map->ColorCount) : 256;
    for (uint32_t i = 0; i < facts.colorCount; ++i) {
        const GifColorType& c = map->Colors[i];
        facts.colors[i] = uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
    }
    facts.placement =
        GifPlacement{static_cast<uint32_t>(d.Left),   static_cast<uint32_t>(d.Top), static_cast<uint32_t>(d.Width),
                     static_cast<uint32_t>(d.Height), control.DisposalMode,         control.TransparentColor};
    facts.delay = control.DelayTime;
    facts.interlaced = d.Interlace;
}

bool readGifRows(GifFileType* gif, const GifImageFacts& facts, uint8_t* pixels, uint8_t* rowDone, uint32_t& failedRow) {
    // Ten interlaced rows arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    static constexpr uint32_t kFirst[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    const uint32_t width = facts.placement.width, height = facts.placement.height;
    // Cleared first, since a reused buffer still holds the last frame's marks.
    if (rowDone) std::memset(rowDone, 0, height);
    const int passes = facts.interlaced ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = facts.interlaced ? kFirst[pass] : 0; y < height; y += facts.interlaced ? kStep[pass] : 1) {
            if (DGifGetLine(gif, pixels + size_t{y} * width, static_cast<int>(width)) == GIF_ERROR) {
                failedRow = y;
                return false;
            }
            // Marked only after the whole row decoded, so the failing row stays 0.
            if (rowDone) rowDone[y] = 1;
        }
    return true;
}

}  // namespace pwcore
