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
    out.assign(now.pixels, now.pixels + size_t{now.width} * now.height);
}

bool isAllBlack(const Picture& now) {
    const size_t n = size_t{now.width} * now.height;
    return n > 0 && now.pixels[0] == 0 && std::memcmp(now.pixels, now.pixels + 1, n - 1) == 0;
}

size_t leastByteRun(const Picture& now) {
    return size_t{now.height} * (1 + 2 * ((size_t{now.width} + 126) / 127));
}

}  // namespace pwcore::flic
