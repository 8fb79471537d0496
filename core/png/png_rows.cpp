// SPDX-License-Identifier: MIT
#include "png/png_rows.h"

namespace pwcore {

bool startPngRows(const PngReading& reading, PngRowWalk& walk) {
    png_structp png = reading.png();
    if (setjmp(png_jmpbuf(png))) return false;
    // Must come before the update, which sets up row reading by it: 7 passes when interlaced,
    // otherwise 1.
    walk.passes = png_set_interlace_handling(png);
    png_read_update_info(png, reading.info());
    return true;
}

}  // namespace pwcore
