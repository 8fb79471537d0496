// SPDX-License-Identifier: MIT
#include "bmp_rle.h"

#include "bmp/bmp_rle.h"
#include "bmp_run_reads.h"

bool isBmpRle(const BmpLayout& layout) {
    return (layout.compression == pwcore::kBmpRle8 && layout.bitsPerPixel == 8) ||
           (layout.compression == pwcore::kBmpRle4 && layout.bitsPerPixel == 4);
}

void drawBmpRle(ByteSource& in, uint8_t bitsPerPixel, const Placement& v, bool topDown) {
    const bool fourBits = bitsPerPixel == 4;
    pwcore::BmpRleWindow window;
    window.width = static_cast<uint32_t>(v.width);
    window.rows = static_cast<uint32_t>(v.height);
    window.topDown = topDown;
    window.firstColumn = static_cast<uint32_t>(v.firstColumn);
    window.endColumn = static_cast<uint32_t>(v.endColumn);
    window.firstRow = static_cast<uint32_t>(v.firstRow);
    window.endRow = static_cast<uint32_t>(v.endRow);
    // The buffer's rows lie bottom row first: a picture row down is a stride back.
    window.origin = pwBufferRow(v.top()) + static_cast<uint32_t>(v.left());
    window.step = -static_cast<ptrdiff_t>(pwState.stride);
    window.base = fourBits ? 10 : 0;
    pwcore::BmpRleCanvas canvas(window);
    canvas.clear();
    // From a file, the runs are read in chunks: the whole-row path is then seldom cut
    // short at a block's end, and no byte is copied on the way.
    BmpRunReads chunks(in);
    if (!chunks.usable() || pwState.ioSize == 0) {
        decodeBmpRuns(in, canvas, fourBits);
        return;
    }
    decodeBmpRuns(chunks, canvas, fourBits);
    chunks.leaveAsBlocksWould();
}
