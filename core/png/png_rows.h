// SPDX-License-Identifier: MIT
// The walk over a PNG's rows, pass by pass, that the core's reader and the kit's display
// share: which rows libpng decodes, where each goes, and when the walk may stop early.
// Internal to core/png.
#pragma once

#include <cstdint>

#include "png/png_io.h"

namespace pwcore {

// Where the walk stands; kept by the caller, so that after libpng gave up (by longjmp)
// the place is known.
struct PngRowWalk {
    int passes = 1;
    int pass = 0;
    uint32_t row = 0;
};

// The rows [first, end) are kept, the others decoded and dropped; the last pass (the
// only one of a plain file) stops at end, so that no row below it is decoded.
struct PngRowRange {
    uint32_t first, end;
};

enum class PngRows { done, failed, stopped };

// Turns libpng's interlace handling on and fixes the transforms asked for; false when
// libpng gave up.
bool startPngRows(const PngReading& reading, PngRowWalk& walk);

// Reads the rows of every pass. For each kept row y, libpng decodes into rowFor(y,
// filled), which holds the row as decoded so far (an interlaced pass adds its pixels to
// it); filled tells whether this pass has pixels in y. took(y, filled) follows each
// such read, and false from it stops the walk. libpng leaves by longjmp: neither may
// hold what needs a destructor.
template <typename RowFor, typename Took>
PngRows readPngRows(const PngReading& reading, uint32_t height, PngRowRange keep, PngRowWalk& walk, RowFor&& rowFor,
                    Took&& took) {
    png_structp png = reading.png();
    if (setjmp(png_jmpbuf(png))) return PngRows::failed;
    for (walk.pass = 0; walk.pass < walk.passes; ++walk.pass) {
        const uint32_t rows = walk.pass + 1 < walk.passes ? height : keep.end;
        for (walk.row = 0; walk.row < rows; ++walk.row) {
            const uint32_t y = walk.row;
            if (y < keep.first || y >= keep.end) {
                png_read_row(png, nullptr, nullptr);
                continue;
            }
            const bool filled = walk.passes == 1 || PNG_ROW_IN_INTERLACE_PASS(y, walk.pass);
            png_read_row(png, rowFor(y, filled), nullptr);
            if (!took(y, filled)) return PngRows::stopped;
        }
    }
    return PngRows::done;
}

}  // namespace pwcore
