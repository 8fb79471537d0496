// SPDX-License-Identifier: MIT
// The bytes of one sub-chunk, read from the source inside the chunk's own bounds: a read
// that would pass them gives 0 and marks the chunk overrun, so that no decoder can take
// bytes of the chunk after it. Internal to the core.
#pragma once

#include <cstdint>

#include "io/source.h"

namespace pwcore::flic {

// Whether the input holds count bytes from offset, as far as its length is known. Reads
// are kept inside the known length, so that a cut-off file is noticed without reading
// past its end.
inline bool holds(const Source& in, uint64_t offset, uint64_t count) {
    return in.size() == UINT64_MAX || (offset <= in.size() && count <= in.size() - offset);
}

class ChunkIn {
public:
    ChunkIn(Source& in, uint64_t size) : in_(in), left_(size) {}

    uint8_t byte() { return take(1) ? in_.byte() : 0; }
    uint16_t le16() { return take(2) ? in_.le16() : 0; }
    // Copies count bytes to dest; false when they are not all there, dest then holding
    // those that were (none past the chunk's end).
    bool copy(uint8_t* dest, uint64_t count) { return take(count) && in_.read(dest, count) == count; }
    void skip(uint64_t count) {
        if (take(count)) in_.skip(count);
    }
    // True once a read asked for more than the chunk holds, or the data ended or failed:
    // decoders stop then.
    bool stopped() const { return overrun_ || in_.ended() || in_.failed(); }
    bool overrun() const { return overrun_; }

private:
    bool take(uint64_t count) {
        if (overrun_ || count > left_) {
            overrun_ = true;
            return false;
        }
        left_ -= count;
        return true;
    }

    Source& in_;
    uint64_t left_;
    bool overrun_ = false;
};

}  // namespace pwcore::flic
