// SPDX-License-Identifier: MIT
// Run-length decoding of PCX scan lines. The data is one stream of runs cut into lines:
// a run may go past the end of a line (the kit's and this core's writers never write
// one, files in the wild do), and what it has left begins the next line. Internal to
// the core.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/source.h"

namespace pwcore::pcx {

class RunDecoder {
public:
    // Fills line with the next count decoded bytes. False when the data ends first; the
    // bytes not reached are then 0.
    bool decode(Source& in, uint8_t* line, size_t count);
    void reset() { left_ = 0; }

private:
    uint8_t value_ = 0;
    uint32_t left_ = 0;  // of the current run, not yet stored
};

}  // namespace pwcore::pcx
