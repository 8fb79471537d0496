// SPDX-License-Identifier: MIT
// The numbers of the FLI and FLC layout that the reader and the writer share: the file
// types, the frame-level chunks and the sub-chunk types. Internal to the core.
#pragma once

#include <cstdint>

namespace pwcore::flic {

constexpr uint16_t kFliType = 0xAF11;  // 6-bit colours, speed in 1/70 s
constexpr uint16_t kFlcType = 0xAF12;  // 8-bit colours, speed in milliseconds
constexpr uint16_t kExtendedType = 0xAF44;  // FLC of 15, 16 or 24 bits a pixel, with chunks 25 to 27
constexpr uint32_t kHeaderSize = 128;
constexpr uint16_t kFrameType = 0xF1FA;
constexpr uint16_t kPrefixType = 0xF100;  // FLC settings that a player needs not
constexpr uint32_t kFrameHeaderSize = 16;
constexpr uint32_t kSubHeaderSize = 6;

enum ChunkType : uint16_t {
    kColor256 = 4,   // palette, 8-bit components
    kDeltaWord = 7,  // word-oriented delta
    kColor64 = 11,   // palette, 6-bit components
    kDeltaByte = 12, // byte-oriented line delta
    kBlack = 13,
    kByteRun = 15,
    kLiteral = 16,
    kStamp = 18,     // a small preview, which nothing draws
    // Deep-colour chunks: in pixels of 2 or 3 bytes where types 15, 16 and 7 count bytes.
    kPixelRun = 25,
    kPixelLiteral = 26,
    kPixelDelta = 27,
};

// A 6-bit component as the kit's player widens it; the byte's two upper bits are no part of it.
constexpr uint8_t widenSixBit(uint8_t v) { return static_cast<uint8_t>((v & 0x3F) * 255 / 63); }

}  // namespace pwcore::flic
