// SPDX-License-Identifier: MIT
// Decoding 24-bit PCX scan lines into full-colour rows: each line is run-length decoded
// whole, then its three planes are interleaved for the visible columns.
#include "pcx_true_color.h"

#include "pcx/pcx_unpack.h"
#include "pcx_buffer_lines.h"

void readPcxFullColor(ByteSource& in, const pwcore::pcx::Header& header, const Placement& v, FullColorPicture& full) {
    const pwcore::pcx::LineForm form = pcxLineForm(header);
    PcxBufferLines lines(header);
    lines.skip(in, v.firstRow);
    for (uint32_t r = 0; r < full.height(); ++r) {
        lines.decode(in);
        pwcore::pcx::unpackColumns(form, lines.bytes(), static_cast<uint32_t>(v.firstColumn), full.width(), 0,
                                   full.rowFromTop(r));
    }
}
