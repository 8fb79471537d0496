// The sub-chunk decoders of the flic player, one per chunk type, and the place they draw.
#pragma once

#include <cstdint>

#include "flic_reader.h"
#include "kit/core/placement.h"

// The one clip point of every flic pixel: each goes through flicRemap and lands only
// inside the buffer of the flic's placement. Runs are clipped to the buffer, not to the
// flic's own rectangle, and not to the buffer's clip limits.
struct FlicCanvas {
    Placement area;  // the flic's rectangle in the active buffer
    uint16_t flags;  // of the current call, for the palette step

    // The first byte of row y of the active buffer, or nullptr when y lies outside it.
    uint8_t* row(int32_t y) const {
        if (y < 0 || y >= area.bufferHeight) return nullptr;
        return pwState.bits + static_cast<uint32_t>(pwState.maxY - y) * pwState.stride;
    }
    // Writes n translated bytes at column x of a row that row() gave.
    void put(uint8_t* row, int32_t x, const uint8_t* src, int32_t n) const;
    // Writes n bytes that are already translated at column x of a row that row() gave.
    void place(uint8_t* row, int32_t x, const uint8_t* src, int32_t n) const;
    // Writes the translated value n times at column x of a row that row() gave.
    void fill(uint8_t* row, int32_t x, uint8_t value, int32_t n) const;
};

enum FlicChunkType : uint16_t {
    kFlicColor256 = 4,   // palette, 8-bit components
    kFlicDeltaWord = 7,  // word-oriented delta
    kFlicColor64 = 11,   // palette, 6-bit components
    kFlicDeltaByte = 12, // byte-oriented line delta
    kFlicBlack = 13,
    kFlicByteRun = 15,
    kFlicLiteral = 16,
};

void decodeColorChunk(FlicReader& in, const FlicCanvas& canvas, bool sixBit);
void decodeWordDelta(FlicReader& in, const FlicCanvas& canvas);
void decodeByteDelta(FlicReader& in, const FlicCanvas& canvas);
void decodeBlack(FlicReader& in, const FlicCanvas& canvas);
void decodeByteRun(FlicReader& in, const FlicCanvas& canvas);
void decodeLiteral(FlicReader& in, const FlicCanvas& canvas);
