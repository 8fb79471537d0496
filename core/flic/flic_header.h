// SPDX-License-Identifier: MIT
// The fields of a flic's 128-byte header and the checks on them, for every reader: the
// core's decoder and the kit's player each take what they need and keep their own
// answers to a header they refuse. Internal to the core.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flic_format.h"  // beside it, so that tests reach it from the source root too

namespace pwcore::flic {

constexpr uint16_t le16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
constexpr uint32_t le32At(const uint8_t* p) { return le16At(p) | uint32_t{le16At(p + 2)} << 16; }

// FLC and its deep-colour kind time frames in milliseconds and hold a 32-bit speed; FLI
// (and a type nobody knows, read as FLI) in seventieths of a second, in 16 bits.
constexpr bool isFlcKind(uint16_t type) { return type == kFlcType || type == kExtendedType; }
// A header of count bytes whose width or height is 0 (the two fields end at byte 12).
constexpr bool sizeFieldsEmpty(const uint8_t* head, size_t count) {
    return count >= 12 && (le16At(head + 8) == 0 || le16At(head + 10) == 0);
}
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

// The programs' rule for a flic that the kit's player leaves to the core: the extended
// type, or a plain FLC whose field names 15, 16 or 24 bits. FLI has no deep kind (its
// field is not read), and an FLC of a depth nobody knows stays the player's, which has
// always shown such files as 8-bit ones. The two fields lie in the first 14 bytes.
constexpr bool isDeepFlic(uint16_t type, uint16_t saidDepth) {
    return type == kExtendedType || (type == kFlcType && saidDepth != 8 && knownDepth(saidDepth));
}

// Any of the three types a flic's header names.
constexpr bool isFlicType(uint16_t type) { return type == kFliType || isFlcKind(type); }

// The type a header of count bytes names, or 0 when it is shorter than the type's field.
constexpr uint16_t typeAt(const uint8_t* head, size_t count) { return count >= 6 ? le16At(head + 4) : 0; }

// The kit's programs' rule for telling a flic: its whole header, where the reader's test
// (flicKind, codec/codecs.h) looks at the type's field alone.
constexpr bool startsWholeFlic(const uint8_t* head, size_t count) {
    return count >= kHeaderSize && isFlicType(typeAt(head, count));
}

// The delay between frames as an exact number of milliseconds, numerator / denominator,
// so that a player timing frame n from the start adds up no rounding.
struct DelayMs {
    uint32_t numerator;
    uint32_t denominator;
};
constexpr DelayMs exactDelayMs(const HeaderFields& f) {
    return isFlcKind(f.type) ? DelayMs{f.speed, 1} : DelayMs{f.speed * 1000, 70};
}

// A speed in seventieths of a second, to the nearest millisecond.
constexpr uint32_t fliDelayMs(uint32_t speed) { return (speed * 1000 + 35) / 70; }

// The delay between frames in milliseconds.
constexpr uint32_t delayMsOf(const HeaderFields& f) { return isFlcKind(f.type) ? f.speed : fliDelayMs(f.speed); }

// The units of a second that the type's speed counts.
constexpr uint32_t unitsPerSecond(uint16_t type) { return isFlcKind(type) ? 1000 : 70; }

// The end of frame `frames` (1 the first) counted from the start, each frame speed units
// of which perSecond make a second, in hundredths of a second to the nearest: a GIF's
// delays are the differences of these, so that no rounding adds up over the frames.
constexpr uint64_t hundredthsAtEnd(uint64_t speed, uint64_t perSecond, uint64_t frames) {
    return (frames * speed * 200 + perSecond) / (2 * perSecond);
}

// The delay between frames in the kit's clock ticks (55 ms, 18.2 a second). A seventieth
// is 14.29 ms, 1429 / 5500 of a tick (at most 17027 ticks); a millisecond speed of an hour
// or more does not fit and waits the longest delay.
constexpr uint16_t kitTicksOf(const HeaderFields& f) {
    if (!isFlcKind(f.type)) return static_cast<uint16_t>(f.speed * 1429u / 5500u);
    const uint32_t ticks = f.speed / 55u;
    return static_cast<uint16_t>(ticks > 0xFFFF ? 0xFFFF : ticks);
}

}  // namespace pwcore::flic
