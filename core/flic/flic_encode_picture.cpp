// SPDX-License-Identifier: MIT
// The chunks that hold a whole picture: byte run, uncompressed, and the black frame's test.
#include <cstring>

#include "flic/flic_packets.h"

namespace pwcore::flic {

void encodeByteRun(const Picture& now, Bytes& out) {
    out.clear();
    for (int32_t y = 0; y < now.height; ++y) {
        // The row's packet count, which readers go past: its width ends a row. Rows of
        // more than 255 packets keep its low byte.
        const size_t countAt = out.size();
        out.push_back(0);
        out[countAt] = static_cast<uint8_t>(putPackets(now.row(y), now.width, kByteRunPackets, 0, out));
    }
}

void encodeLiteral(const Picture& now, Bytes& out) {
    out.clear();
    for (int32_t y = 0; y < now.height; ++y) out.insert(out.end(), now.row(y), now.row(y) + now.width);
}

bool isAllBlack(const Picture& now) {
    if (now.width == 0 || now.height == 0 || now.pixels[0] != 0) return false;
    // Each row against the first pixel and then the row before, a block compare each.
    const uint8_t* first = now.row(0);
    if (std::memcmp(first, first + 1, now.width - 1u) != 0) return false;
    for (int32_t y = 1; y < now.height; ++y)
        if (std::memcmp(now.row(y), first, now.width) != 0) return false;
    return true;
}

size_t leastByteRun(const Picture& now) {
    return size_t{now.height} * (1 + 2 * ((size_t{now.width} + 126) / 127));
}

}  // namespace pwcore::flic
