// SPDX-License-Identifier: MIT
// Little-endian words appended to bytes, for the flics the benchmarks build by hand.
#pragma once

#include <cstdint>
#include <vector>

namespace pwbench {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace pwbench
