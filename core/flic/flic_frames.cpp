// SPDX-License-Identifier: MIT
// One frame chunk: its sub-chunks, each read inside its own bounds and drawn by the
// decoder of its type for the flic's depth.
#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "flic/flic_chunk_decoding.h"
#include "flic/flic_decoder.h"
#include "flic/flic_deep_chunks.h"
#include "flic/flic_format.h"
#include "flic/flic_walk.h"

namespace pwcore::flic {

namespace {

const char* chunkName(uint16_t type) {
    switch (type) {
    case kColor256: return "256-colour palette";
    case kColor64: return "64-level palette";
    case kDeltaWord: return "word delta";
    case kDeltaByte: return "line delta";
    case kByteRun: return "byte-run";
    case kLiteral: return "uncompressed";
    case kPixelRun: return "pixel-run";
    case kPixelLiteral: return "uncompressed pixel";
    case kPixelDelta: return "pixel delta";
    default: return "sub-";
    }
}

std::string said(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string said(const char* format, ...) {
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace

FlicDecoder::Drawn FlicDecoder::drawFrame(DecodeContext& ctx, uint64_t start, uint32_t size) {
    if (!holds(ctx.in, start, kFrameHeaderSize)) return Drawn::truncated;
    const uint16_t count = readFrameCount(ctx.in);
    if (ctx.in.failed()) return Drawn::unreadable;
    if (ctx.in.ended()) return Drawn::truncated;
    return drawSubChunks(ctx, start + kFrameHeaderSize, start + size, count);
}

// The sub-chunks from first to the frame's end. One that breaks its bounds spoils the
// frame, but those after it are still drawn; one whose size cannot be right ends it.
FlicDecoder::Drawn FlicDecoder::drawSubChunks(DecodeContext& ctx, uint64_t first, uint64_t end, uint16_t count) {
    constexpr WalkRules kRules{.insideFrame = true, .signedSizes = false, .visitBadSize = false};
    Drawn drawn = Drawn::whole;
    Drawn broke = Drawn::whole;  // unreadable or truncated, which end the frame
    uint64_t at = first;
    auto nextHead = [&](ChunkHead& head) {
        return holds(ctx.in, at, kSubHeaderSize) && ctx.in.seek(at) && readChunkHead(ctx.in, head) && !ctx.in.failed();
    };
    auto visit = [&](const ChunkHead& head, uint16_t s, bool) {
        const Drawn one = drawSubChunk(ctx.in, head.type, head.size - kSubHeaderSize);
        if (one == Drawn::unreadable || one == Drawn::truncated) {
            broke = one;
            return false;
        }
        if (drawn == Drawn::whole) noteProblem(one, head.type, s);
        if (one != Drawn::whole && drawn == Drawn::whole) drawn = Drawn::corrupt;
        at += head.size;
        return true;
    };
    int64_t room = static_cast<int64_t>(end - first);
    const Walk walk = walkSubChunks(count, room, kRules, nextHead, visit);
    switch (walk.end) {
    case WalkEnd::whole: return drawn;
    case WalkEnd::stopped: return broke;
    case WalkEnd::ended: return ctx.in.failed() ? Drawn::unreadable : Drawn::truncated;
    case WalkEnd::noRoom:
        problem_ = said("its header counts %u sub-chunks, its %" PRIu64 " bytes hold %u", count, end - first + 16,
                        walk.index);
        return Drawn::corrupt;
    case WalkEnd::badSize: break;
    }
    problem_ = said("sub-chunk %u (type %u) claims %" PRIu32 " bytes, where %" PRIu64 " are left", walk.index + 1,
                    walk.head.type, walk.head.size, end - at);
    return Drawn::corrupt;
}

// What went wrong in a sub-chunk that its frame draws on past.
void FlicDecoder::noteProblem(Drawn one, uint16_t type, uint16_t s) {
    if (one == Drawn::corrupt)
        problem_ = said("the %s chunk (sub-chunk %u) ends before its data", chunkName(type), s + 1);
    if (one == Drawn::misplaced)
        problem_ = said("sub-chunk %u (type %u, %s) is of a kind that flics of %u bits a pixel do not hold;"
                        " it was passed over", s + 1, type, chunkName(type), depth_);
}

FlicDecoder::Drawn FlicDecoder::drawSubChunk(Source& in, uint16_t type, uint64_t size) {
    // A chunk that claims more than the input holds gets what is there.
    const uint64_t held = std::min(size, in.left());
    ChunkIn chunk(in, held);
    const Drawn drawn = depth_ == 8 ? drawIndexedSubChunk(chunk, type) : drawDeepSubChunk(chunk, type);
    if (in.failed()) return Drawn::unreadable;
    if (in.ended() || (chunk.overrun() && held < size)) return Drawn::truncated;
    return chunk.overrun() ? Drawn::corrupt : drawn;
}

FlicDecoder::Drawn FlicDecoder::drawIndexedSubChunk(ChunkIn& chunk, uint16_t type) {
    switch (type) {
    case kColor256:
    case kColor64:
        readColors(chunk, type == kColor64, [this](unsigned i, uint8_t r, uint8_t g, uint8_t b) { palette_[i] = {r, g, b}; });
        break;
    case kDeltaWord: readWordDelta(chunk, canvas_); break;
    case kDeltaByte: readByteDelta(chunk, canvas_); break;
    case kBlack: canvas_.clear(); break;
    case kByteRun: readByteRun(chunk, canvas_); break;
    case kLiteral: readLiteral(chunk, canvas_); break;
    case kPixelRun:
    case kPixelLiteral:
    case kPixelDelta: return Drawn::misplaced;
    default: break;  // a stamp, or a type nobody draws: passed over by its size
    }
    return Drawn::whole;
}

FlicDecoder::Drawn FlicDecoder::drawDeepSubChunk(ChunkIn& chunk, uint16_t type) {
    switch (type) {
    case kColor256:
    case kColor64: break;  // deep-colour files may carry a palette, which no pixel uses
    case kDeltaWord:
    case kPixelDelta: readPixelDelta(chunk, deep_); break;
    case kDeltaByte: return Drawn::misplaced;
    case kBlack: deep_.clear(); break;
    case kByteRun: readRuns(chunk, deep_, false); break;
    case kPixelRun: readRuns(chunk, deep_, true); break;
    case kLiteral:
    case kPixelLiteral: readPixelLiteral(chunk, deep_); break;
    default: break;  // a stamp, or a type nobody draws: passed over by its size
    }
    return Drawn::whole;
}

}  // namespace pwcore::flic
