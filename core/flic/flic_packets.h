// SPDX-License-Identifier: MIT
// The packets that the byte-run and the two delta chunks share: runs of one unit (a byte,
// or a pixel pair in word deltas) and units copied as they are. Internal to the core.
#pragma once

#include "flic/flic_encode.h"

namespace pwcore::flic {

struct PacketForm {
    int32_t unit;       // bytes a unit: 1, or 2 in word deltas
    bool runsPositive;  // byte run: a positive count repeats; the deltas: it copies
    bool skips;         // every packet starts with a skip byte (the deltas)
};

constexpr PacketForm kByteRunPackets{1, true, false};
constexpr PacketForm kByteDeltaPackets{1, false, true};
constexpr PacketForm kWordDeltaPackets{2, false, true};

// Writes units units of bytes as packets, the first with skip as its skip byte (the
// others skip nothing); gives the number of packets.
uint32_t putPackets(const uint8_t* bytes, int32_t units, PacketForm form, uint8_t skip, Bytes& out);

inline void putLe16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void putLe32(Bytes& out, uint32_t v) {
    putLe16(out, static_cast<uint16_t>(v));
    putLe16(out, static_cast<uint16_t>(v >> 16));
}
inline void storeLe16(Bytes& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace pwcore::flic
