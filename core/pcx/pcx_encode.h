// SPDX-License-Identifier: MIT
// Run-length encoding of one PCX scan line, as the writer stores it: the longest run from
// each byte, at most 63; a lone byte below 192 stands for itself, anything else is a count
// byte (192 + length) and the value. Runs never reach into the next line.
#pragma once

#include <cstdint>

namespace pwcore {

// Encodes length bytes of line to out and gives the end of the encoding. Up to 8 bytes
// past that end may be written over, so out needs 2 x length + 8 bytes of room.
uint8_t* encodePcxLine(const uint8_t* line, uint32_t length, uint8_t* out);

// The two ways it is done, the same bytes either way: one byte at a time, and sixteen at
// a time with byte shuffles where the processor has them. encodePcxLine picks one.
uint8_t* encodePcxLineBytewise(const uint8_t* line, uint32_t length, uint8_t* out);
uint8_t* encodePcxLineVector(const uint8_t* line, uint32_t length, uint8_t* out);
bool pcxVectorEncoderAvailable();

}  // namespace pwcore
