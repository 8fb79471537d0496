// SPDX-License-Identifier: MIT
// Showing a PNG in the active buffer as the other displays do: an indexed one with its
// values below 8 bits from entry 10 on, 8-bit colours reduced to the 236 entries 10 to
// 245 unless the caller keeps them; a grey or true-colour one decoded at full colour and
// fitted into the palette, as a true-colour BMP is. The header and the rows are the
// core's reading (core/png); the placing and the colours are the kit's.
#include <cstring>

#include "kit/core/exact_pixels.h"
#include "kit/core/opened_file.h"
#include "kit/core/placement.h"
#include "kit/core/shown_colors.h"
#include "png/png_rows.h"
#include "png_session.h"
#include "png_true_color.h"

namespace {

using pwcore::PngHeader;
using pwcore::PngReading;

// Interlaced rows come in seven passes, each filling some of a row's pixels into the
// line that libpng is given; the line is first given the row as the buffer holds it so
// far. Only the rows inside the buffer are kept; the last pass stops below the buffer,
// and so does the one pass of a plain PNG: rows the buffer cannot take are never
// decoded. Columns outside it are decoded and dropped.
bool drawRows(const PngReading& reading, const PngHeader& header, const Placement& p) {
    pwcore::askForPngValues(reading.png(), header);
    pwcore::PngRowWalk walk;
    if (!pwcore::startPngRows(reading, walk)) return false;
    const uint8_t base = header.depth < 8 ? 10 : 0;
    const auto columns = static_cast<uint32_t>(p.columns());
    uint8_t* line = pwState.lineBuffer;
    uint8_t* visible = line + p.firstColumn;
    auto out = [&p](uint32_t y) { return pwBufferRow(p.y + static_cast<int32_t>(y)) + p.left(); };
    const pwcore::PngRows rows = pwcore::readPngRows(
        reading, header.height, pwcore::PngRowRange{static_cast<uint32_t>(p.firstRow), static_cast<uint32_t>(p.endRow)},
        walk,
        [&](uint32_t y, bool filled) {
            if (header.interlaced && filled) rebasePixels(out(y), columns, static_cast<uint8_t>(-base), visible);
            return line;
        },
        [&](uint32_t y, bool filled) {
            if (!filled) return true;
            if (base == 0)
                std::memcpy(out(y), visible, columns);
            else
                rebasePixels(visible, columns, base, out(y));
            return true;
        });
    return rows == pwcore::PngRows::done;
}

// The colours go where the other displays put them; the table stays for the exact
// writers while the indices are the file's own.
void loadPalette(const PngReading& reading, const PngHeader& header, uint16_t flags) {
    pw_color plte[256];
    const uint32_t entries = pwcore::readPngPlte(reading, plte);
    ColorTriple colors[256] = {};
    for (uint32_t i = 0; i < entries; ++i) colors[i] = {plte[i].red, plte[i].green, plte[i].blue};
    const auto count = static_cast<uint16_t>(entries);
    if (header.depth < 8) {
        recordShownColors(10, count, colors);
        pwSetColors(10, count, colors);
        return;
    }
    if ((flags & PW_NO_REDUCTION) == 0)
        pwReduceColors(10, 236, colors);
    else
        recordShownColors(0, count, colors);
    pwSetColors(10, 236, colors + 10);
}

// Room for the visible part at full colour, black where a broken file gives nothing.
bool makeRoom(FullColorPicture& full, const Placement& p) {
    if (!full.allocate(static_cast<uint32_t>(p.columns()), static_cast<uint32_t>(p.rows()))) return false;
    std::memset(full.rowFromBottom(0), 0, size_t{full.width()} * full.height() * 3);
    return true;
}

// A broken true-colour file has the rows decoded so far fitted all the same.
int16_t showFullColor(const PngReading& reading, const PngHeader& header, const Placement& p, uint16_t flags) {
    FullColorPicture full;
    if (!makeRoom(full, p)) return PW_SHOW_UNSUPPORTED;
    const bool whole = readPngFullColor(reading, header, p, full);
    if (!whole) noteSessionError(reading);
    fitFullColor(full, p, flags);
    if (!whole) return PW_SHOW_NOT_THIS_FORMAT;
    return PW_OK;
}

int16_t showFrom(ByteSource& in, uint16_t flags) {
    PngReading reading;
    if (!openPngReading(reading, in)) return PW_SHOW_NOT_THIS_FORMAT;
    PngHeader header;
    if (!readKitPngHeader(reading, header)) return PW_SHOW_NOT_THIS_FORMAT;
    const Placement p =
        placeInActiveBuffer(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height), flags);
    // The picture lies wholly outside the buffer: nothing to draw, and the palette stays.
    if (p.empty()) return PW_OK;
    if (!header.indexed()) return showFullColor(reading, header, p, flags);
    if (!drawRows(reading, header, p)) {
        noteSessionError(reading);
        return PW_SHOW_NOT_THIS_FORMAT;
    }
    if ((flags & PW_KEEP_PALETTE) == 0) loadPalette(reading, header, flags);
    return PW_OK;
}

}  // namespace

int16_t pwShowPng(const char* path, uint16_t flags) {
    forgetShownColors();
    notePngError("");
    if (pwState.active < 0 || !pwState.bits) return PW_OK;
    return decodePicture(path, flags, [flags](ByteSource& in) { return showFrom(in, flags); });
}
