// SPDX-License-Identifier: MIT
// pwFlicPlayFrames: the frame-level chunk loop and the sub-chunk loop of each frame.
#include <cstring>

#include "flic/flic_format.h"
#include "flic_chunks.h"
#include "flic_delay.h"

namespace {

using pwcore::flic::kFrameHeaderSize;
constexpr uint16_t kPrefixChunk = pwcore::flic::kPrefixType;
constexpr auto kSubChunkHeaderSize = static_cast<int32_t>(pwcore::flic::kSubHeaderSize);

enum class FrameResult { Decoded, Prefix, NoFrame, Failed };

// What a frame has read but not yet done, so that the palette step runs once however many
// palette chunks ask for it.
struct FrameWork {
    bool colorsRead = false;  // the frame read palette chunks not yet applied
};

// The sub-chunks of a frame, each inside its own bounds; false when one read past its end.
bool decodeSubChunks(FlicReader& in, const FlicCanvas& canvas, uint16_t subChunks, int64_t& frameRest,
                     FrameWork& work) {
    for (uint16_t s = 0; s < subChunks && !in.ended(); ++s) {
        uint32_t subSize = in.le32();
        uint16_t subType = in.le16();
        if (in.ended()) break;
        frameRest -= subSize;
        // A size below its own header, or one that is negative as a signed 32-bit
        // number, leaves the counter negative: the frame fails.
        const auto signedSize = static_cast<int32_t>(subSize);
        in.beginChunk(signedSize < kSubChunkHeaderSize ? -1 : signedSize - kSubChunkHeaderSize);
        if (decodeSubChunk(in, canvas, subType)) work.colorsRead = true;
        int32_t left = in.endChunk();
        if (left < 0) return false;
        in.skip(static_cast<uint32_t>(left));
    }
    return true;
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
    uint32_t size = in.le32();
    if (in.ended()) return FrameResult::NoFrame;
    uint16_t type = in.le16();
    if (in.ended()) return FrameResult::NoFrame;
    if (type == kPrefixChunk) {
        if (size > 6) in.skip(size - 6);
        return FrameResult::Prefix;
    }
    if (static_cast<int32_t>(size) < static_cast<int32_t>(kFrameHeaderSize)) return FrameResult::NoFrame;
    uint16_t subChunks = in.le16();
    in.skip(8);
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
