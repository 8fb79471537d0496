// SPDX-License-Identifier: MIT
// Showing a PCX file in the active buffer, then loading its colours.
#include "kit/core/opened_file.h"
#include "kit/core/placement.h"
#include "kit/core/shown_colors.h"
#include "kit/core/start_state.h"
#include "pcx_colors.h"
#include "pcx_lines.h"
#include "pcx_true_color.h"
#include "pcx_unpack.h"

namespace {

// The display's own copy of the header of the file being shown.
PcxHeader shown;

// Only the part inside the buffer is drawn: image rows above it are decoded and not
// stored, those below it not decoded; columns outside it are decoded and not stored.
void drawRows(ByteSource& in, const Placement& p) {
    PcxLineDecoder lines(shown.planes, shown.bytesPerLine);
    const PcxUnpacker unpack = choosePcxUnpacker(shown.bitsPerPixel, shown.planes);
    for (int32_t r = 0; r < p.firstRow; ++r) lines.decode(in);
    const PcxLine line{pwState.lineBuffer, lines.kept(), shown.bytesPerLine, shown.planes};
    for (int32_t r = 0; r < p.rows(); ++r) {
        lines.decode(in);
        uint8_t* row = pwState.bits + static_cast<uint32_t>(pwState.maxY - (p.top() + r)) * pwState.stride;
        unpack(line, static_cast<uint32_t>(p.firstColumn), static_cast<uint32_t>(p.columns()), row + p.left());
    }
}

// The picture's own table, for the exact writers: pixel values below 8 bits start at 10
// and reach as far as their bits do.
void recordOwnColors(const ColorTriple* colorOfTen) {
    const unsigned bits = pcxPixelBits(shown.bitsPerPixel, shown.planes);
    if (bits < 8) {
        recordShownColors(10, static_cast<uint16_t>(1u << bits), colorOfTen);
        return;
    }
    // 8 bits without the block: no colours of its own, the grey levels that readers show.
    ColorTriple grey[256];
    for (int v = 0; v < 256; ++v) grey[v] = {uint8_t(v), uint8_t(v), uint8_t(v)};
    recordShownColors(0, 256, grey);
}

// A file without a usable palette block is shown with the header's 16 colours.
void loadPalette(ByteSource& in, uint16_t flags) {
    // Version 5 only: the block recolours the whole picture, so only the version that defines it is trusted.
    if (ColorTriple* block = readPcxPaletteBlock(in, shown, PcxBlockVersions::onlyFive)) {
        const bool eightBits = pcxPixelBits(shown.bitsPerPixel, shown.planes) == 8;
        if ((flags & PW_NO_REDUCTION) == 0)
            pwReduceColors(10, 236, block);
        else if (eightBits)
            recordShownColors(0, 256, block);
        else
            recordOwnColors(block + 10);
        pwSetColors(10, 236, block + 10);
        return;
    }
    ColorTriple colors[16];
    pcxHeaderColors(shown, colors);
    recordOwnColors(colors);
    pwSetColors(10, 16, colors);
}

// Three planes of 8 bits are decoded at full colour, then fitted into the palette.
int16_t showTrueColor(ByteSource& in, const Placement& p, uint16_t flags) {
    FullColorPicture full;
    if (!full.allocate(static_cast<uint32_t>(p.columns()), static_cast<uint32_t>(p.rows())))
        return PW_SHOW_NOT_THIS_FORMAT;
    readPcxFullColor(in, shown, p, full);
    fitFullColor(full, p, flags);
    return PW_OK;
}

int16_t showFrom(ByteSource& in, uint16_t flags) {
    if (in.readUnbuffered(&shown, sizeof shown) != sizeof shown || shown.manufacturer != 10) return PW_SHOW_NOT_THIS_FORMAT;
    // A window whose right or bottom lies before its left or top holds no pixels.
    if (shown.xMax < shown.xMin || shown.yMax < shown.yMin) return PW_SHOW_NOT_THIS_FORMAT;
    // Without the cursor, the image goes where its header's window puts it.
    const Placement p = placeInActiveBuffer(shown.xMax - shown.xMin + 1, shown.yMax - shown.yMin + 1, flags,
                                            shown.xMin, shown.yMin);
    // Wholly outside the buffer: nothing to draw, and the palette stays as it is.
    if (p.empty()) return PW_OK;
    if (isPcxTrueColor(shown)) return showTrueColor(in, p, flags);
    drawRows(in, p);
    if ((flags & PW_KEEP_PALETTE) == 0) loadPalette(in, flags);
    return PW_OK;
}

}  // namespace

void resetPcxShownHeader() { shown = PcxHeader{}; }

int16_t pwShowPcx(const char* name, uint16_t flags) {
    forgetShownColors();
    if (pwState.active < 0) return PW_OK;
    return decodePicture(name, flags, [flags](ByteSource& in) { return showFrom(in, flags); });
}
