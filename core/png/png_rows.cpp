// SPDX-License-Identifier: MIT
#include "png/png_rows.h"

namespace pwcore {

bool startPngRows(const PngReading& reading, PngRowWalk& walk) {
    png_structp png = reading.png();
    if (setjmp(png_jmpbuf(png))) return false;
    walk.passes = png_set_interlace_handling(png);
    png_read_update_info(png, reading.info());
    return true;
}

// The chunks' contents are not kept (no info record for them), only checked.
bool finishPngRead(const PngReading& reading) {
    png_structp png = reading.png();
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_end(png, nullptr);
    return true;
}

}  // namespace pwcore
