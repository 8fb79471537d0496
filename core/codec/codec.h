// SPDX-License-Identifier: MIT
// What every format's reader and writer offers the C interface: a Decoder gives the
// header's facts and then frame after frame, an Encoder takes pictures and writes them
// out. Each format folder holds one of each, made by the functions in codecs.h.
// Internal to the core.
#pragma once

#include <cstdint>

#include "image/failure.h"
#include "image/image.h"
#include "image/limits.h"
#include "io/sink.h"
#include "io/source.h"
#include "pixelwren/reader.h"
#include "pixelwren/writer.h"

namespace pwcore {

// The caller's progress callback; report() is false once it asked to stop.
class Progress {
public:
    Progress() = default;
    Progress(pw_progress_fn fn, void* user) : fn_(fn), user_(user) {}
    bool report(uint64_t done, uint64_t total) { return !fn_ || fn_(user_, done, total) == 0; }
    bool active() const { return fn_ != nullptr; }

private:
    pw_progress_fn fn_ = nullptr;
    void* user_ = nullptr;
};

// What a decoder works with in each call.
struct DecodeContext {
    Source& in;
    const Limits& limits;
    Failure& failure;
    Progress& progress;
};

class Decoder {
public:
    virtual ~Decoder() = default;
    // Reads and checks the header from the start of in: every fact of info, limits
    // applied, before any pixel is allocated. A failure is final for this reader.
    virtual pw_result readHeader(DecodeContext& ctx, pw_info& info) = 0;
    // Decodes the next frame into image, which has the header's width and height and
    // the kind info.pixels names (any stride; indexed images get the frame's palette).
    // PW_OK with delayMs set, PW_END when no frame is left, or a failure (what was
    // decoded stays in image).
    virtual pw_result nextFrame(DecodeContext& ctx, pw_image& image, uint32_t& delayMs) = 0;
    // True when nextFrame also fills images of this other kind itself (a GIF whose
    // frames together show more than 256 colours decodes into RGB); otherwise the
    // reader decodes into the kind info.pixels names and widens indices to RGB.
    virtual bool fills(pw_pixels) const { return false; }
    // After readHeader: the delay of each frame in ms, as nextFrame will give them, for
    // callers that must know the timing before the pixels (one speed for a flic made
    // from them). The default: every frame at the header's delay.
    virtual void frameDelays(const pw_info& info, uint32_t* delaysMs, uint32_t count) const {
        for (uint32_t k = 0; k < count && k < info.frames; ++k) delaysMs[k] = info.delay_ms;
    }
    // Back before the first frame; in can seek. The default reads the header again.
    virtual pw_result rewind(DecodeContext& ctx) {
        if (!ctx.in.seek(0)) return ctx.failure.set(PW_ERROR_READ, "the input cannot go back to its start");
        pw_info info{};
        return readHeader(ctx, info);
    }
};

struct EncodeContext {
    Sink& out;
    Failure& failure;
    Progress& progress;
    const pw_write_options& options;
    unsigned threads = 0;  // pw_writer_set_threads: 0 one a core online, 1 the calling thread alone
    int effort = 0;  // pw_writer_set_effort: 0 the default, 1 the smaller file
};

class Encoder {
public:
    virtual ~Encoder() = default;
    // Takes the next picture (stills: the only one; a second is PW_ERROR_STATE). It may
    // write to ctx.out at once or keep what it needs for finish(); image stays the caller's.
    virtual pw_result add(EncodeContext& ctx, const pw_image& image, uint32_t delayMs) = 0;
    // The picture added last, shown once more for delayMs, at the cost of a frame that
    // changes nothing; formats that cannot hold it refuse.
    virtual pw_result repeat(EncodeContext& ctx, uint32_t) {
        return ctx.failure.set(PW_ERROR_STATE, "only an animation shows a frame again");
    }
    // Writes what is left (the writer commits the sink after it). PW_ERROR_STATE when
    // nothing was added.
    virtual pw_result finish(EncodeContext& ctx) = 0;
};

}  // namespace pwcore
