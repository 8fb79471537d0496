// SPDX-License-Identifier: MIT
// The walk over a frame's chunks, once for every reader: the heads of frame-level chunks
// and of sub-chunks, the checks on their sizes, and the loop over a frame's sub-chunks.
// Each reader brings its input and its own rules for a size that cannot be right:
// the core's decoder holds every sub-chunk inside its frame and refuses one that breaks
// out; the kit's player lets one run past its frame, and hands one whose size is below
// its own head to its decoder with no bytes before it gives up the frame.
//
// The heads are read from an input that offers le16(), le32(), skip(n) and ended().
// Internal to the core.
#pragma once

#include <cstdint>

#include "flic_format.h"  // beside it, so that tests reach it from the source root too

namespace pwcore::flic {

// The 6 bytes that begin every chunk at either level.
struct ChunkHead {
    uint32_t size;  // counts the head itself
    uint16_t type;
};

// Reads a chunk's head; false when the data ended first.
template <class In>
bool readChunkHead(In& in, ChunkHead& head) {
    head.size = in.le32();
    head.type = in.le16();
    return !in.ended();
}

// After a frame chunk's head: its count of sub-chunks, then 8 reserved bytes.
template <class In>
uint16_t readFrameCount(In& in) {
    const uint16_t count = in.le16();
    in.skip(8);
    return count;
}

struct WalkRules {
    bool insideFrame;     // a sub-chunk must lie wholly inside what is left of its frame
    bool signedSizes;     // a size is a signed 32-bit number: from 2 GiB up it is below its head
    bool visitBadSize;    // a size below its head still goes to the visitor, with no bytes
};

// What a sub-chunk's size says of it under the rules.
enum class SizeFit { fits, belowHead, pastFrame };

constexpr SizeFit sizeFit(uint32_t size, uint64_t room, const WalkRules& rules) {
    const bool below = rules.signedSizes ? static_cast<int32_t>(size) < static_cast<int32_t>(kSubHeaderSize)
                                         : size < kSubHeaderSize;
    if (below) return SizeFit::belowHead;
    if (rules.insideFrame && size > room) return SizeFit::pastFrame;
    return SizeFit::fits;
}

enum class WalkEnd {
    whole,     // every sub-chunk the frame counts was visited
    noRoom,    // the frame's bytes ended before its count of sub-chunks (insideFrame only)
    ended,     // the data ended in a sub-chunk's head, or the input could not give it
    badSize,   // a sub-chunk's size cannot be right
    stopped,   // the visitor ended the walk
};

struct Walk {
    WalkEnd end;
    uint16_t index;  // of the sub-chunk the walk ended at (count when whole)
    ChunkHead head;  // that sub-chunk's head, when it was read
};

// The sub-chunks of a frame whose header counts count of them in room bytes. Heads come
// from nextHead(ChunkHead&), which reads the next one and is false when the data ended;
// each is handed to visit(const ChunkHead&, uint16_t index, bool sizeFits), false from
// which ends the walk. room shrinks by each size, and may go below 0 without the
// insideFrame rule: what it then says is how far the sub-chunks ran past their frame.
template <class NextHead, class Visit>
Walk walkSubChunks(uint16_t count, int64_t& room, const WalkRules& rules, NextHead nextHead, Visit visit) {
    for (uint16_t s = 0; s < count; ++s) {
        if (rules.insideFrame && room < static_cast<int64_t>(kSubHeaderSize)) return {WalkEnd::noRoom, s, {}};
        ChunkHead head{};
        if (!nextHead(head)) return {WalkEnd::ended, s, head};
        const SizeFit fit = sizeFit(head.size, room < 0 ? 0 : static_cast<uint64_t>(room), rules);
        if (fit != SizeFit::fits && !(fit == SizeFit::belowHead && rules.visitBadSize)) return {WalkEnd::badSize, s, head};
        room -= head.size;
        if (!visit(head, s, fit == SizeFit::fits)) return {WalkEnd::stopped, s, head};
        if (fit != SizeFit::fits) return {WalkEnd::badSize, s, head};
    }
    return {WalkEnd::whole, count, {}};
}

}  // namespace pwcore::flic
