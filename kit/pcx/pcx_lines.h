// SPDX-License-Identifier: MIT
// Run-length decoding of PCX scan lines into the kit's line buffer. A run may go past the
// end of a line (the kit's own encoder never writes one, but files in the wild do): its
// surplus bytes become the first bytes of the next line.
#pragma once

#include <cstdint>

#include "kit/core/byte_source.h"

class PcxLineDecoder {
public:
    PcxLineDecoder(int8_t planes, uint16_t bytesPerLine);
    // Decodes the next line. The line's first kept() bytes are then at the start of the
    // kit's lineBuffer. When the data ends mid-line, the rest keeps its earlier bytes.
    void decode(ByteSource& in);
    // The bytes of each line that any unpacking reads: the whole line, but at most four
    // planes. Bytes of further planes are decoded and dropped, so every line that a
    // header can describe fits the line buffer.
    uint32_t kept() const { return kept_; }

private:
    void takeCarry();
    void decodeKept(ByteSource& in, uint32_t pos);
    void decodeDropping(ByteSource& in, uint32_t pos);
    void fill(uint32_t at, uint8_t value, uint32_t count);

    uint8_t* line_;
    uint32_t total_;    // decoded bytes of one line: planes x bytesPerLine
    uint32_t kept_;     // of these, held at line_[0 .. kept_)
    uint32_t surplus_ = 0;  // bytes past the line's end, held at line_[kept_ ..]
};
