// SPDX-License-Identifier: MIT
// The kit's PCX scan lines: the core's header reading and run-length decoding, with the
// lines held in the kit's lineBuffer. When the data ends mid-line, the rest of the
// buffer keeps its earlier bytes (the display then shows them again). Internal to the kit.
#pragma once

#include "kit/core/byte_source.h"
#include "pcx/pcx_header.h"
#include "pcx/pcx_lines.h"

// The core's view of a header the kit read.
pwcore::pcx::Header pcxFields(const PcxHeader& header);

// How the display reads a line of this header: any bits and planes, the kinds the core
// refuses read as the nearest (the header's planes taken as a signed byte).
pwcore::pcx::LineForm pcxLineForm(const pwcore::pcx::Header& header);

// Lines of the header's planes x bytesPerLine bytes, decoded into the lineBuffer. At
// most four planes are held (no unpacking reads more); the bytes of further planes are
// decoded and dropped, so every line that a header can describe fits the buffer.
class PcxBufferLines {
public:
    explicit PcxBufferLines(const pwcore::pcx::Header& header);
    void decode(ByteSource& in) { runs_.decode(in); }
    void skip(ByteSource& in, int32_t count) {
        for (int32_t r = 0; r < count; ++r) runs_.decode(in);
    }
    const uint8_t* bytes() const { return pwState.lineBuffer; }

private:
    pwcore::pcx::LineRuns runs_;
};
