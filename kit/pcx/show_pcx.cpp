// SPDX-License-Identifier: MIT
// Showing a PCX file in the active buffer, then loading its colours. The header is read
// and the lines decoded and unpacked by the core's PCX code; placing the picture and
// choosing the palette entries are the kit's.
#include "kit/core/opened_file.h"
#include "kit/core/placement.h"
#include "kit/core/shown_colors.h"
#include "kit/core/start_state.h"
#include "pcx/pcx_palette.h"
#include "pcx/pcx_unpack.h"
#include "pcx_buffer_lines.h"
#include "pcx_colors.h"
#include "pcx_true_color.h"

namespace {

using pwcore::pcx::Header;
using pwcore::pcx::LineForm;

// Pixels below 8 bits address the palette entries from 10 on, where their colours go.
constexpr uint8_t kFirstEntry = 10;

// The display's own copy of the header of the file being shown.
PcxHeader shown;

// Only the part inside the buffer is drawn: image rows above it are decoded and not
// stored, those below it not decoded; columns outside it are decoded and not stored.
void drawRows(ByteSource& in, const Header& header, const LineForm& form, const Placement& p) {
    PcxBufferLines lines(header);
    const uint8_t base = form.pixelBits < 8 ? kFirstEntry : 0;
    lines.skip(in, p.firstRow);
    for (int32_t r = 0; r < p.rows(); ++r) {
        lines.decode(in);
        uint8_t* row = pwBufferRow(p.top() + r);
        pwcore::pcx::unpackColumns(form, lines.bytes(), static_cast<uint32_t>(p.firstColumn),
                                   static_cast<uint32_t>(p.columns()), base, row + p.left());
    }
}

// The picture's own table, for the exact writers: pixel values below 8 bits start at 10
// and reach as far as their bits do.
void recordOwnColors(const LineForm& form, const ColorTriple* colorOfTen) {
    if (form.pixelBits < 8) {
        recordShownColors(kFirstEntry, static_cast<uint16_t>(1u << form.pixelBits), colorOfTen);
        return;
    }
    // 8 bits without the block: no colours of its own, the grey levels that readers show.
    pw_color levels[256];
    pwcore::pcx::greyLevels(levels);
    ColorTriple grey[256];
    for (int v = 0; v < 256; ++v) grey[v] = {levels[v].red, levels[v].green, levels[v].blue};
    recordShownColors(0, 256, grey);
}

// A file without a usable palette block is shown with the header's 16 colours.
void loadPalette(ByteSource& in, const Header& header, const LineForm& form, uint16_t flags) {
    // Version 5 only: the block recolours the whole picture, so only the version that defines it is trusted.
    if (ColorTriple* block = readPcxPaletteBlock(in, header, PcxBlockVersions::onlyFive)) {
        if ((flags & PW_NO_REDUCTION) == 0)
            pwReduceColors(10, 236, block);
        else if (form.pixelBits == 8)
            recordShownColors(0, 256, block);
        else
            recordOwnColors(form, block + 10);
        pwSetColors(10, 236, block + 10);
        return;
    }
    ColorTriple colors[16];
    pcxHeaderColors(header, colors);
    recordOwnColors(form, colors);
    pwSetColors(10, 16, colors);
}

// Three planes of 8 bits are decoded at full colour, then fitted into the palette.
int16_t showTrueColor(ByteSource& in, const Header& header, const Placement& p, uint16_t flags) {
    FullColorPicture full;
    if (!full.allocate(static_cast<uint32_t>(p.columns()), static_cast<uint32_t>(p.rows())))
        return PW_SHOW_NOT_THIS_FORMAT;
    readPcxFullColor(in, header, p, full);
    fitFullColor(full, p, flags);
    return PW_OK;
}

int16_t showFrom(ByteSource& in, uint16_t flags) {
    if (in.readUnbuffered(&shown, sizeof shown) != sizeof shown) return PW_SHOW_NOT_THIS_FORMAT;
    const Header header = pcxFields(shown);
    if (shown.manufacturer != pwcore::pcx::kManufacturer) return PW_SHOW_NOT_THIS_FORMAT;
    if (!pwcore::pcx::windowHoldsPixels(header)) return PW_SHOW_NOT_THIS_FORMAT;
    // Without the cursor, the image goes where its header's window puts it.
    const Placement p = placeInActiveBuffer(static_cast<int32_t>(pwcore::pcx::windowWidth(header)),
                                            static_cast<int32_t>(pwcore::pcx::windowHeight(header)), flags,
                                            header.xMin, header.yMin);
    // Wholly outside the buffer: nothing to draw, and the palette stays as it is.
    if (p.empty()) return PW_OK;
    const LineForm form = pcxLineForm(header);
    if (form.layout == pwcore::pcx::Layout::trueColor) return showTrueColor(in, header, p, flags);
    drawRows(in, header, form, p);
    if ((flags & PW_KEEP_PALETTE) == 0) loadPalette(in, header, form, flags);
    return PW_OK;
}

}  // namespace

void resetPcxShownHeader() { shown = PcxHeader{}; }

int16_t pwShowPcx(const char* name, uint16_t flags) {
    forgetShownColors();
    if (pwState.active < 0) return PW_OK;
    return decodePicture(name, flags, [flags](ByteSource& in) { return showFrom(in, flags); });
}
