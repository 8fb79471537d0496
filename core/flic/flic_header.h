// SPDX-License-Identifier: MIT
// The fields of a flic's 128-byte header and the checks on them, for every reader: the
// core's decoder and the kit's player each take what they need and keep their own
// answers to a header they refuse. Internal to the core.
#pragma once

#include <cstdint>

#include "flic_format.h"  // beside it, so that tests reach it from the source root too

namespace pwcore::flic {

constexpr uint16_t le16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
constexpr uint32_t le32At(const uint8_t* p) { return le16At(p) | uint32_t{le16At(p + 2)} << 16; }

// FLC and its deep-colour kind time frames in milliseconds and hold a 32-bit speed; FLI
// (and a type nobody knows, read as FLI) in seventieths of a second, in 16 bits.
constexpr bool isFlcKind(uint16_t type) { return type == kFlcType || type == kExtendedType; }
// The types whose pixels are palette indices: all the kit's player reads.
constexpr bool isIndexedType(uint16_t type) { return type == kFliType || type == kFlcType; }

struct HeaderFields {
    uint16_t type;
    uint16_t frames;  // as the header counts them: the ring frame is none of them
    uint16_t width;
    uint16_t height;
    uint16_t depth;   // bits a pixel as the header says them; depthOf reads them
    uint32_t speed;   // in the type's own units
};

// The fields of a whole header, kHeaderSize bytes.
constexpr HeaderFields headerFields(const uint8_t* h) {
    const uint16_t type = le16At(h + 4);
    return {type,
            le16At(h + 6),
            le16At(h + 8),
            le16At(h + 10),
            le16At(h + 12),
            isFlcKind(type) ? le32At(h + 16) : le16At(h + 16)};
}

// The depth of a flic's pixels from its header's field. FLI has no deep-colour kind, and
// its field is not read; 0 means 8; a plain FLC that says 16 holds 5-5-5 pixels, as the
// deep-colour FLC files of the format's own makers do, where the extended type's 16
// means 5-6-5.
constexpr uint32_t depthOf(uint16_t type, uint16_t said) {
    if (type == kFliType || said == 0) return 8;
    if (type == kFlcType && said == 16) return 15;
    return said;
}

constexpr bool knownDepth(uint32_t depth) { return depth == 8 || depth == 15 || depth == 16 || depth == 24; }

// A speed in seventieths of a second, to the nearest millisecond.
constexpr uint32_t fliDelayMs(uint32_t speed) { return (speed * 1000 + 35) / 70; }

// The delay between frames in milliseconds.
constexpr uint32_t delayMsOf(const HeaderFields& f) { return isFlcKind(f.type) ? f.speed : fliDelayMs(f.speed); }

}  // namespace pwcore::flic
