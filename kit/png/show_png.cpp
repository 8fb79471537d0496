// SPDX-License-Identifier: MIT
// Showing a PNG in the active buffer as the other displays do: an indexed one with its
// values below 8 bits from entry 10 on, 8-bit colours reduced to the 236 entries 10 to
// 245 unless the caller keeps them; a grey or true-colour one decoded at full colour and
// fitted into the palette, as a true-colour BMP is.
#include <cstring>

#include "kit/core/exact_pixels.h"
#include "kit/core/opened_file.h"
#include "kit/core/placement.h"
#include "kit/core/shown_colors.h"
#include "png_session.h"
#include "png_true_color.h"

namespace {

// Interlaced rows come in seven passes, each filling some of a row's pixels into the
// line that libpng is given; the line is first given the row as the buffer holds it so
// far. Only the rows inside the buffer are kept; the last pass stops below the buffer,
// and so does the one pass of a plain PNG: rows the buffer cannot take are never
// decoded. Columns outside it are decoded and dropped.
void drawRows(const PngReading& reading, const PngFacts& facts, const Placement& p) {
    if (facts.bitDepth < 8) png_set_packing(reading.png());  // one byte a pixel
    const uint8_t base = facts.bitDepth < 8 ? 10 : 0;
    const auto columns = static_cast<uint32_t>(p.columns());
    uint8_t* visible = pwState.lineBuffer + p.firstColumn;
    auto out = [&p](int32_t y) { return activeRow(p.y + y) + p.left(); };
    readPngRows(
        reading, facts, p, pwState.lineBuffer,
        [&](int32_t y) { rebasePixels(out(y), columns, static_cast<uint8_t>(-base), visible); },
        [&](int32_t y) {
            if (base == 0)
                std::memcpy(out(y), visible, columns);
            else
                rebasePixels(visible, columns, base, out(y));
        });
}

// The colours go where the other displays put them; the table stays for the exact
// writers while the indices are the file's own.
void loadPalette(const PngFacts& facts, uint16_t flags) {
    if (facts.bitDepth < 8) {
        recordShownColors(10, facts.entries, facts.palette);
        pwSetColors(10, facts.entries, facts.palette);
        return;
    }
    ColorTriple colors[256];
    std::memcpy(colors, facts.palette, sizeof colors);
    if ((flags & PW_NO_REDUCTION) == 0)
        pwReduceColors(10, 236, colors);
    else
        recordShownColors(0, facts.entries, colors);
    pwSetColors(10, 236, colors + 10);
}

// The picture lies wholly outside the buffer: nothing to draw, and the palette stays.
constexpr int16_t kNothingToDraw = 100;

// Room for the visible part at full colour, black where a broken file gives nothing.
bool makeRoom(FullColorPicture& full, const Placement& p) {
    if (!full.allocate(static_cast<uint32_t>(p.columns()), static_cast<uint32_t>(p.rows()))) return false;
    std::memset(full.rowFromBottom(0), 0, size_t{full.width()} * full.height() * 3);
    return true;
}

int16_t showFrom(ByteSource& in, uint16_t flags) {
    PngReading reading(in);
    if (!reading.ok()) return PW_SHOW_NOT_THIS_FORMAT;
    // Held outside the guarded steps, which libpng may leave by longjmp: the rows of a
    // broken true-colour file decoded so far are fitted all the same.
    PngFacts facts;
    Placement p{};
    FullColorPicture full;
    const int16_t drawn = guarded(reading.png(), PW_SHOW_NOT_THIS_FORMAT, [&]() -> int16_t {
        readPngFacts(reading, facts);
        p = placeInActiveBuffer(static_cast<int32_t>(facts.width), static_cast<int32_t>(facts.height), flags);
        if (p.empty()) return kNothingToDraw;
        if (facts.indexed()) {
            drawRows(reading, facts, p);
            return PW_OK;
        }
        if (!makeRoom(full, p)) return PW_SHOW_UNSUPPORTED;
        readPngFullColor(reading, facts, p, full);
        return PW_OK;
    });
    if (full.width() > 0) {
        fitFullColor(full, p, flags);
        return drawn;
    }
    if (drawn == kNothingToDraw) return PW_OK;
    if (drawn != PW_OK) return drawn;
    if ((flags & PW_KEEP_PALETTE) == 0) loadPalette(facts, flags);
    return PW_OK;
}

}  // namespace

int16_t pwShowPng(const char* path, uint16_t flags) {
    forgetShownColors();
    notePngError("");
    if (pwState.active < 0 || !pwState.bits) return PW_OK;
    return decodePicture(path, flags, [flags](ByteSource& in) { return showFrom(in, flags); });
}
