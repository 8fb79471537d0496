// SPDX-License-Identifier: MIT
// The place the flic player draws, and its sub-chunks decoded there.
#pragma once

#include <cstdint>
#include <cstring>

#include "flic_drawn.h"
#include "flic_reader.h"
#include "flic_rows_drawn.h"
#include "kit/core/placement.h"

// One row as the decoders write it: the row of the active buffer (nullptr when it lies
// outside the buffer) and the same row of the flic's own pixel values (nullptr when it lies
// outside the flic's rectangle). Passed by reference: a copy made of its fields' stores
// and read back whole stalls the packet loops once a line.
struct FlicRow {
    uint8_t* shown;
    uint8_t* own;
    int32_t r;  // own's row, when own is not nullptr
};

// The one clip point of every flic pixel: each goes through flicRemap and lands only
// inside the buffer of the flic's placement. Runs are clipped to the buffer, not to the
// flic's own rectangle, and not to the buffer's clip limits. Beside the buffer it keeps the
// flic's own pixel values of the part of its rectangle that lies in the buffer, written in
// the same pass; after a palette chunk has changed flicRemap, showAll() translates that part
// again from them, so that no pixel shows through a translation made for other colours.
// Only that part is kept because only it is ever shown: the cost stays within the buffer's.
struct FlicCanvas {
    Placement area;  // the flic's rectangle in the active buffer
    uint16_t flags;  // of the current call, for the palette step
    uint8_t* own;    // area.columns() x area.rows(): buffer column area.left(), row area.top() first
    FlicDrawn* drawn;  // where own may differ from 0 since the call's last black
    FlicRowsDrawn* rows;  // the buffer rows this call has handed out to be written

    // The canvas of this placement; own is nullptr when its values cannot be had.
    static FlicCanvas bind(const Placement& area, uint16_t flags);

    // Row y of the active buffer, which is the flic's row y - area.y.
    FlicRow row(int32_t y) const {
        if (y < 0 || y >= area.bufferHeight) return {nullptr, nullptr, 0};
        rows->note(y);
        uint8_t* shown = pwBufferRow(y);
        const int32_t r = y - area.top();
        if (r < 0 || r >= area.rows() || area.columns() <= 0) return {shown, nullptr, 0};
        return {shown, own + static_cast<size_t>(r) * static_cast<size_t>(area.columns()), r};
    }
    // Writes n flic pixel values at column x of the buffer.
    // Kept inline in the decoders' packet loops, where a call per run would show.
    [[gnu::always_inline]] void put(const FlicRow& row, int32_t x, const uint8_t* src, int32_t n) const {
        if (!liesInside(row, x, n)) return putClipped(row, x, src, n);
        drawn->note(row.r, x - area.left(), n);
        translateRun(row.own + (x - area.left()), row.shown + x, src, src + n);
    }
    // Writes the flic pixel value n times at column x of the buffer.
    [[gnu::always_inline]] void fill(const FlicRow& row, int32_t x, uint8_t value, int32_t n) const {
        if (!liesInside(row, x, n)) return fillClipped(row, x, value, n);
        drawn->note(row.r, x - area.left(), n);
        std::memset(row.own + (x - area.left()), value, static_cast<size_t>(n));
        std::memset(row.shown + x, flicRemap[value], static_cast<size_t>(n));
    }
    // Writes a flic pixel value in the flic's last column.
    void putLast(const FlicRow& row, uint8_t value) const;
    // Writes n flic pixel values at column x of the buffer, given also translated.
    void place(const FlicRow& row, int32_t x, const uint8_t* values, const uint8_t* shown, int32_t n) const;
    // Shows a row of own values, translated, in its row of the buffer.
    void showOwn(const FlicRow& row) const;
    // Translates the whole part in the buffer again from the own values.
    void showAll() const;
    // Sets the flic's rectangle to value 0, writing only where it may differ from 0.
    void clearToBlack() const;

private:
    // Pointers that step together: indexed from one counter, they would keep more values
    // live than the decoders' packet loops have registers for.
    [[gnu::always_inline]] static void translateRun(uint8_t* mine, uint8_t* shown, const uint8_t* src,
                                                    const uint8_t* end) {
        for (; src != end; ++src, ++mine, ++shown) {
            *mine = *src;
            *shown = flicRemap[*src];
        }
    }
    // The common case, which needs no clipping: a run wholly inside the flic's columns that
    // lie in the buffer, on a row that lies in both.
    bool liesInside(const FlicRow& row, int32_t x, int32_t n) const {
        return row.own && x >= area.left() && x + n <= area.left() + area.columns();
    }
    bool clipOwn(const FlicRow& row, int32_t x, int32_t& n, int32_t& c, int32_t& skipped) const;
    void putClipped(const FlicRow& row, int32_t x, const uint8_t* src, int32_t n) const;
    void fillClipped(const FlicRow& row, int32_t x, uint8_t value, int32_t n) const;
};

// Decodes one sub-chunk of this type (its data, after the 6-byte header) into the canvas,
// or passes over a type nobody draws; true when it was a palette chunk, whose colours
// are then in flicPalette. applyFlicColors then reduces them, remakes flicRemap and loads
// entries 10 to 245.
bool decodeSubChunk(FlicReader& in, const FlicCanvas& canvas, uint16_t type);
void applyFlicColors(uint16_t flags);
