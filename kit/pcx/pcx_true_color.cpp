// SPDX-License-Identifier: MIT
// Decoding 24-bit PCX scan lines into full-colour rows: each line is run-length decoded
// whole, then its three planes are interleaved for the visible columns.
#include "pcx_true_color.h"

#include <algorithm>
#include <cstring>

#include "pcx_lines.h"

namespace {

// Interleaves count columns from first of the red, green and blue plane lines, each
// bytesPerLine long; columns past them are black.
void interleavePlanes(const uint8_t* line, uint32_t bytesPerLine, uint32_t first, uint32_t count, uint8_t* out) {
    const uint32_t covered = first >= bytesPerLine ? 0 : std::min(count, bytesPerLine - first);
    const uint8_t* red = line + first;
    const uint8_t* green = red + bytesPerLine;
    const uint8_t* blue = green + bytesPerLine;
    for (uint32_t i = 0; i < covered; ++i, out += 3) {
        out[0] = red[i];
        out[1] = green[i];
        out[2] = blue[i];
    }
    std::memset(out, 0, size_t{count - covered} * 3);
}

}  // namespace

bool isPcxTrueColor(const PcxHeader& header) { return header.bitsPerPixel == 8 && header.planes == 3; }

void readPcxFullColor(ByteSource& in, const PcxHeader& header, const Placement& v, FullColorPicture& full) {
    PcxLineDecoder lines(header.planes, header.bytesPerLine);
    for (int32_t r = 0; r < v.firstRow; ++r) lines.decode(in);
    for (uint32_t r = 0; r < full.height(); ++r) {
        lines.decode(in);
        interleavePlanes(pwState.lineBuffer, header.bytesPerLine, static_cast<uint32_t>(v.firstColumn), full.width(),
                         full.rowFromTop(r));
    }
}
