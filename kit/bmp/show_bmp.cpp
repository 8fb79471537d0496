// SPDX-License-Identifier: MIT
// Decoding a BMP file (rows of pixels, run-length data or true colour) into the active
// virtual buffer, then bringing its colours into the palette: 4-bit and 1-bit colours
// from entry 10 on, 8-bit colours reduced to the 236 entries 10 to 245, true colour
// fitted into them.
#include <cstring>

#include "bmp/bmp_rows.h"
#include "bmp_direct_read.h"
#include "bmp_layout.h"
#include "bmp_rle.h"
#include "bmp_true_color.h"
#include "kit/core/opened_file.h"
#include "kit/core/placement.h"
#include "kit/core/shown_colors.h"
#include "kit/core/start_state.h"

namespace {

// The display's own colours; entries a file does not supply keep earlier values.
ColorTriple bmpColors[256];

// The stored rows' depths this display unpacks: 1, 4 and 8 bits.
bool unpacks(uint8_t bitsPerPixel) { return bitsPerPixel == 8 || bitsPerPixel == 4 || bitsPerPixel == 1; }

// The core's unpacker for an indexed depth. The colours of 4-bit and 1-bit files live
// from palette entry 10 on.
pwcore::BmpRowUnpacker unpackerFor(uint8_t bitsPerPixel) {
    return pwcore::BmpRowUnpacker(bitsPerPixel, nullptr, bitsPerPixel == 8 ? 0 : 10);
}

// Colour-table entries to convert: the buffer's colour array holds 256; the colours of
// 4-bit and 1-bit files go to entries 10 to 255, so 246 of them fit.
uint16_t tableEntries(const BmpLayout& layout) {
    uint32_t entries = static_cast<uint32_t>(layout.tableBytes()) / layout.entrySize();
    uint32_t room = layout.bitsPerPixel == 8 ? 256 : 246;
    return static_cast<uint16_t>(entries < room ? entries : room);
}

// Copies the visible part of stored bytes [from, to) of a row, found at bytes, to the
// buffer row out, which starts at column first; end is the first column not shown.
void copyVisible(const uint8_t* bytes, uint32_t from, uint32_t to, uint32_t first, uint32_t end, uint8_t* out) {
    const uint32_t low = from > first ? from : first, high = to < end ? to : end;
    if (low < high) std::memcpy(out + (low - first), bytes + (low - from), high - low);
}

// An 8-bit row that reaches into the next block goes to the buffer part by part, as the
// blocks come. Pixels that the data no longer reaches keep those of the row drawn
// before, as they would through the line buffer, which held that row.
void copyRowAcrossBlocks(ByteSource& in, uint32_t padded, uint32_t first, uint32_t columns, uint8_t* out,
                         const uint8_t* drawnBefore) {
    const uint32_t end = first + columns;
    uint32_t at = 0;  // bytes of the stored row taken so far
    while (at < padded && in.fill()) {
        const uint32_t n = static_cast<uint32_t>(in.available() < padded - at ? in.available() : padded - at);
        copyVisible(in.current(), at, at + n, first, end, out);
        in.take(n);
        at += n;
    }
    const uint32_t missing = at > first ? at : first;  // the first visible column not reached
    if (missing < end) std::memcpy(out + (missing - first), drawnBefore + (missing - first), end - missing);
}

// Rows are stored bottom row first, or top row first in a top-down file. The stored
// rows before the visible ones are read and dropped, the visible ones drawn in the
// order they come, and those after them never read.
void drawRows(ByteSource& in, const BmpLayout& layout, const Placement& v, bool topDown) {
    const pwcore::BmpRowUnpacker unpack = unpackerFor(layout.bitsPerPixel);
    uint32_t padded = bmpPaddedRow(bmpRowBytes(static_cast<uint32_t>(layout.width), layout.bitsPerPixel));
    in.skip(static_cast<uint32_t>(topDown ? v.firstRow : v.height - v.endRow) * padded);
    const int32_t firstDrawn = v.y + (topDown ? v.firstRow : v.endRow - 1);
    uint8_t* out = pwBufferRow(firstDrawn) + static_cast<uint32_t>(v.left());
    // Up the buffer's memory for bottom-up rows, down it for top-down ones.
    const ptrdiff_t step = topDown ? -ptrdiff_t{pwState.stride} : ptrdiff_t{pwState.stride};
    auto columns = static_cast<uint32_t>(v.columns());
    auto first = static_cast<uint32_t>(v.firstColumn);
    // Rows that lie whole in the block in hand are unpacked from there, and 8-bit rows
    // across two blocks (after the first) are copied part by part. The line buffer is
    // then not kept up to date; before a row is read into it, it gets back the previous
    // row, so that past the end of the data it still holds what it would.
    const uint8_t* previousRow = nullptr;  // in the block in hand, when not in the line buffer
    for (int32_t k = 0; k < v.rows(); ++k, out += step) {
        if (in.available() >= padded) {
            previousRow = in.current();
            unpack(previousRow, first, columns, out);
            in.take(padded);
        } else if (layout.bitsPerPixel == 8 && k != 0) {
            copyRowAcrossBlocks(in, padded, first, columns, out, out - step);
        } else {
            if (previousRow) std::memcpy(pwState.lineBuffer, previousRow, padded);
            previousRow = nullptr;
            in.read(pwState.lineBuffer, padded);
            unpack(pwState.lineBuffer, first, columns, out);
        }
    }
}

// The picture's own table is kept for the exact writers: an 8-bit one only while its
// indices are its own (not reduced), one below 8 bits as far as its pixels reach.
void loadColors(const BmpLayout& layout, uint16_t entries, uint16_t flags) {
    if (layout.bitsPerPixel == 8) {
        if (!(flags & PW_NO_REDUCTION))
            pwReduceColors(10, 236, bmpColors);
        else
            recordShownColors(0, entries, bmpColors);
        pwSetColors(10, 236, bmpColors + 10);
    } else {
        const auto reach = static_cast<uint16_t>(1u << layout.bitsPerPixel);
        recordShownColors(10, entries < reach ? entries : reach, bmpColors);
        pwSetColors(10, entries, bmpColors);
    }
}

// The form of the pixel data: rows of 1, 4 or 8 bits, or runs; nothing else is indexed.
bool drawsIndexed(const BmpLayout& layout) {
    return (layout.compression == pwcore::kBmpPlain && unpacks(layout.bitsPerPixel)) || isBmpRle(layout);
}

// A true-colour picture is decoded at full colour, then fitted into the palette.
int16_t showTrueColor(ByteSource& in, const BmpLayout& layout, const BmpChannels& channels, const Placement& v,
                      uint16_t flags) {
    FullColorPicture full;
    if (!full.allocate(static_cast<uint32_t>(v.columns()), static_cast<uint32_t>(v.rows())))
        return PW_SHOW_UNSUPPORTED;
    in.skipTo(layout.dataOffset);
    readBmpFullColor(in, layout, channels, static_cast<uint32_t>(v.firstColumn), static_cast<uint32_t>(v.firstRow),
                     full);
    fitFullColor(full, v, flags);
    return PW_OK;
}

int16_t showFrom(ByteSource& in, uint16_t flags) {
    in.fill();  // the headers are read from the first block, where they lie
    BmpLayout layout = readBmpLayout(in.current(), in.available());
    if (!layout.signature || !layout.complete) return PW_SHOW_NOT_THIS_FORMAT;
    // Rows may lie top row first (a negative height); an empty picture has nothing
    // this codec shows.
    const bool rle = isBmpRle(layout), trueColor = isBmpTrueColor(layout);
    const bool topDown = layout.height < 0;
    if (layout.width <= 0 || layout.height == 0 || layout.oversized()) return PW_SHOW_UNSUPPORTED;
    const auto height = static_cast<int32_t>(layout.rows());
    const Placement visible = placeInActiveBuffer(layout.width, height, flags);
    if (visible.empty()) return PW_OK;
    BmpChannels channels;
    if (trueColor && !readBmpChannels(in.current(), in.available(), layout, channels)) return PW_SHOW_UNSUPPORTED;
    // Pixel data of another form is not rows of pixels; showing it would draw garbage.
    if (!trueColor && !drawsIndexed(layout)) return PW_SHOW_UNSUPPORTED;
    if (layout.tableBytes() < 0) return PW_SHOW_NOT_THIS_FORMAT;
    if (trueColor) return showTrueColor(in, layout, channels, visible, flags);

    in.skipTo(layout.tableStart());
    uint16_t entries = tableEntries(layout);
    bool loadPalette = !(flags & PW_KEEP_PALETTE) && layout.tableBytes() != 0;
    if (loadPalette) readBmpColors(in, layout.entrySize(), entries, bmpColors);
    // An offset beyond the first block is reached by reading on.
    in.skipTo(layout.dataOffset);
    if (rle)
        drawBmpRle(in, layout.bitsPerPixel, visible, topDown);
    // The straight read takes rows stored bottom row first, as the buffer holds them.
    else if (topDown || !drawRowsDirect(in, layout, visible))
        drawRows(in, layout, visible, topDown);
    if (loadPalette) loadColors(layout, entries, flags);
    return PW_OK;
}

}  // namespace

void resetBmpColors() { std::memset(bmpColors, 0, sizeof bmpColors); }

int16_t pwShowBmp(const char* path, uint16_t flags) {
    forgetShownColors();
    if (pwState.active < 0 || !pwState.bits) return PW_OK;
    return decodePicture(path, flags, [flags](ByteSource& in) { return showFrom(in, flags); });
}
