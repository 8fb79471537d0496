// SPDX-License-Identifier: MIT
// pwFlicPlayFrames: the frame-level chunk loop and the sub-chunk loop of each frame.
#include <cstring>

#include "flic/flic_format.h"
#include "flic/flic_walk.h"
#include "flic_chunks.h"
#include "flic_delay.h"

namespace {

namespace core = pwcore::flic;
using core::kFrameHeaderSize;
constexpr uint16_t kPrefixChunk = core::kPrefixType;
constexpr auto kSubChunkHeaderSize = static_cast<int32_t>(core::kSubHeaderSize);
// The player lets a sub-chunk run past its frame, and reads a size as a signed number; a
// size below its head still reaches the chunk's decoder, with no bytes, and fails the frame.
constexpr core::WalkRules kRules{.insideFrame = false, .signedSizes = true, .visitBadSize = true};

enum class FrameResult { Decoded, Prefix, NoFrame, Failed };

// What a frame has read but not yet done, so that the palette step runs once however many
// palette chunks ask for it.
struct FrameWork {
    bool colorsRead = false;  // the frame read palette chunks not yet applied
};

// The sub-chunks of a frame, each inside its own bounds; false when one read past its end.
// The walk ends where the data ends, in a head or in a chunk.
bool decodeSubChunks(FlicReader& in, const FlicCanvas& canvas, uint16_t subChunks, int64_t& frameRest,
                     FrameWork& work) {
    auto nextHead = [&in](core::ChunkHead& head) { return !in.ended() && core::readChunkHead(in, head); };
    auto visit = [&](const core::ChunkHead& head, uint16_t, bool sizeFits) {
        in.beginChunk(sizeFits ? static_cast<int32_t>(head.size) - kSubChunkHeaderSize : -1);
        if (decodeSubChunk(in, canvas, head.type)) work.colorsRead = true;
        int32_t left = in.endChunk();
        if (left < 0) return false;
        in.skip(static_cast<uint32_t>(left));
        return true;
    };
    const core::Walk walk = core::walkSubChunks(subChunks, frameRest, kRules, nextHead, visit);
    return walk.end != core::WalkEnd::stopped && walk.end != core::WalkEnd::badSize;
}

// The palette step once for all the frame's palette chunks; then pixels kept from before,
// and those drawn ahead of or among them, show through the translation it made.
void applyFrameColors(const FlicCanvas& canvas, FrameWork& work) {
    if (!work.colorsRead) return;
    work.colorsRead = false;
    uint8_t remapBefore[256];
    std::memcpy(remapBefore, flicRemap, sizeof remapBefore);
    applyFlicColors(canvas.flags);
    if (std::memcmp(remapBefore, flicRemap, sizeof remapBefore) != 0) canvas.showAll();
}

// Decodes one frame-level chunk. A frame whose data ends early counts as decoded: it drew
// what there was, and the next frame finds the end.
FrameResult decodeFrame(FlicReader& in, const FlicCanvas& canvas, FrameWork& work) {
    core::ChunkHead head{};
    if (!core::readChunkHead(in, head)) return FrameResult::NoFrame;
    const uint32_t size = head.size;
    if (head.type == kPrefixChunk) {
        if (size > 6) in.skip(size - 6);
        return FrameResult::Prefix;
    }
    if (static_cast<int32_t>(size) < static_cast<int32_t>(kFrameHeaderSize)) return FrameResult::NoFrame;
    const uint16_t subChunks = core::readFrameCount(in);
    if (in.ended()) return FrameResult::NoFrame;
    // Wide enough that no run of sub-chunk sizes can overflow it.
    int64_t frameRest = size - kFrameHeaderSize;
    const bool whole = decodeSubChunks(in, canvas, subChunks, frameRest, work);
    // A frame that fails keeps the colours it read, as it keeps what it drew.
    applyFrameColors(canvas, work);
    if (!whole) return FrameResult::Failed;  // read past a sub-chunk's end
    if (frameRest > 0) in.skip(static_cast<uint32_t>(frameRest));  // at most size - 16
    return FrameResult::Decoded;
}

// Leaves the source at the first byte of the next frame-level chunk.
void rewindToNextChunk(FlicContext& ctx, const FlicReader& in, bool fromMemory) {
    if (fromMemory) {
        uint16_t next = static_cast<uint16_t>(pwState.ioSize - in.unread());
        ctx.position = (ctx.position & 0xFFFF0000u) | next;
        ctx.fromMemory = 1;
    } else {
        _llseek(ctx.handle, -static_cast<LONG>(in.unread()), 1);
    }
}

}  // namespace

int16_t pwFlicPlayFrames(FlicContext* ctx, uint16_t count, uint16_t flags) {
    forgetFlicRowsDrawn();
    if (pwState.active < 0 || count == 0 || !ctx) return 0;
    ctx->fromMemory = 0;
    pwState.file = ctx->handle;
    const FlicCanvas canvas = FlicCanvas::bind(placeInActiveBuffer(ctx->width, ctx->height, flags), flags);
    if (!canvas.own) return 0;
    const bool fromMemory = (flags & PW_FROM_MEMORY) != 0;
    // Only the low 16 bits of position count.
    const auto offset = static_cast<uint16_t>(ctx->position);
    if (fromMemory && offset >= pwState.ioSize) return 0;
    FlicReader in = fromMemory ? FlicReader::overMemory(offset) : FlicReader::overFile(ctx->handle);

    FrameWork work;
    uint16_t decoded = 0;
    while (decoded < count) {
        FrameResult result = decodeFrame(in, canvas, work);
        if (result == FrameResult::NoFrame) return static_cast<int16_t>(decoded);
        if (result == FrameResult::Failed) return static_cast<int16_t>(decoded > 0 ? decoded - 1 : 0);
        if (!(flags & PW_NO_DELAY)) waitFlicDelay(ctx->delay);
        if (result == FrameResult::Decoded) ++decoded;
    }
    rewindToNextChunk(*ctx, in, fromMemory);
    return static_cast<int16_t>(decoded);
}
