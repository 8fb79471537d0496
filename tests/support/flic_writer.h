// SPDX-License-Identifier: MIT
// A little flic writer for tests: headers, frames and sub-chunks put together byte by
// byte, so that a test shows the bytes it feeds the decoder.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace pwtest::flic {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kFli = 0xAF11;
constexpr uint16_t kFlc = 0xAF12;
constexpr uint16_t kFrameType = 0xF1FA;
constexpr uint16_t kPrefixType = 0xF100;

void put16(Bytes& out, uint16_t v);
void put32(Bytes& out, uint32_t v);
Bytes& operator+=(Bytes& out, const Bytes& more);

// The 128-byte file header; speed is 16 bits in an FLI file and 32 in an FLC file.
Bytes header(uint16_t type, uint16_t frames, uint16_t width, uint16_t height, uint32_t speed = 0);
// A sub-chunk: its 6-byte header (size, type) and the data.
Bytes chunk(uint16_t type, const Bytes& data);
// A frame-level chunk holding these sub-chunks; its size and count come from them.
Bytes frame(std::initializer_list<Bytes> subChunks, uint16_t type = kFrameType);
Bytes frame(const std::vector<Bytes>& subChunks, uint16_t type = kFrameType);
// A prefix chunk with this data after its 6-byte header.
Bytes prefix(const Bytes& data);

// Sub-chunk data of the common kinds (palette chunks, types 4 and 11, share a layout).
// One palette packet: a skip, then the colours (a count of 256 is written as 0).
struct ColorPacket {
    uint8_t skip;
    std::vector<uint8_t> rgb;  // three bytes a colour
};
Bytes colors(const std::vector<ColorPacket>& packets);
// A byte-run picture (type 15 data) of rows each filled with one value.
Bytes solidByteRun(uint16_t width, uint16_t height, uint8_t value);

// A whole flic file: the header, then the frame-level chunks.
Bytes file(const Bytes& head, std::initializer_list<Bytes> chunks);
Bytes file(const Bytes& head, const std::vector<Bytes>& chunks);

void save(const std::string& path, const Bytes& bytes);

}  // namespace pwtest::flic
