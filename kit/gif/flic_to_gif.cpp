// SPDX-License-Identifier: MIT
// pwFlicToGif: the frames a flic's header counts, decoded with their own values and
// colours, each given to the GIF writer with its share of the header's speed.
#include <algorithm>

#include "flic/flic_header.h"
#include "gif_writer.h"
#include "kit/core/pixelwren.h"
#include "kit/flic/flic_rows_drawn.h"

namespace {

// When each frame ends, in GIF's hundredths of a second, from the header's speed: an FLI
// counts it in 1/70 s, an FLC in milliseconds. Each delay is the rounded end of its frame
// less the rounded end of the one before, so that no rounding adds up over the frames.
class FrameClock {
public:
    explicit FrameClock(const uint8_t* header) {
        const pwcore::flic::HeaderFields fields = pwcore::flic::headerFields(header);
        speed_ = fields.speed;
        unitsPerSecond_ = pwcore::flic::unitsPerSecond(fields.type);
    }
    uint16_t nextDelay() {
        const uint64_t end = pwcore::flic::hundredthsAtEnd(speed_, unitsPerSecond_, ++frames_);
        const uint64_t delay = end - end_;
        end_ = end;
        return static_cast<uint16_t>(delay > 0xFFFF ? 0xFFFF : delay);
    }

private:
    uint64_t speed_ = 0, unitsPerSecond_ = 1, frames_ = 0, end_ = 0;
};

// Nothing but the player draws into the buffer between two frames, so the rows it did
// not draw hold what they held for the frame before.
pwcore::GifRows rowsDrawn() {
    const FlicRowsDrawn rows = flicRowsDrawn();
    if (rows.first >= rows.end) return {0, 0};
    return {static_cast<uint32_t>(std::max(rows.first, 0)), static_cast<uint32_t>(rows.end)};
}

bool bufferHolds(uint16_t width, uint16_t height) {
    return pwState.active >= 0 && pwState.bits && pwState.width >= width && pwState.height >= height;
}

// Every frame the header counts, to the writer; gives the frames written.
uint16_t writeFrames(FlicContext& ctx, PwGifWriter* gif, FrameClock& clock, PwProgress progress, void* user,
                     bool& ok) {
    // Frames without a palette chunk keep the translation in force; the identity makes
    // the buffer hold the flic's own values from the first frame on.
    reduceFlicPalette(PW_NO_REDUCTION);  // makes flicRemap the identity
    uint16_t written = 0;
    PwColorTable table;
    while (ok && written < ctx.frames) {
        if (pwFlicPlayFrames(&ctx, 1, PW_NO_REDUCTION | PW_NO_DELAY) != 1) break;
        pwFlicColors(&table);
        ok = storeGifFrame(gif, &table, clock.nextDelay(), rowsDrawn()) == PW_OK;
        ++written;
        if (progress) progress(user, written, ctx.frames);
    }
    return written;
}

}  // namespace

int16_t pwFlicToGif(const char* flicPath, const char* gifPath, PwProgress progress, void* user) {
    uint8_t header[128];
    int16_t result = pwFlicHeader(flicPath, header);
    if (result != PW_OK) return result;
    FlicContext ctx{};
    result = pwFlicOpen(flicPath, &ctx);
    if (result != PW_OK) return result;
    PwGifWriter* gif = nullptr;
    if (!bufferHolds(ctx.width, ctx.height) || pwGifBegin(gifPath, ctx.width, ctx.height, &gif) != PW_OK) {
        pwFlicClose(&ctx);
        return PW_MAKE_FAILED;
    }
    FrameClock clock(header);
    bool ok = true;
    const uint16_t written = writeFrames(ctx, gif, clock, progress, user, ok);
    pwFlicClose(&ctx);
    ok = ok && written > 0;
    if (pwGifEnd(gif, ok) == PW_OK && ok) return PW_OK;
    return PW_MAKE_FAILED;
}
