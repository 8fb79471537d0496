// SPDX-License-Identifier: MIT
// Animated GIF input, the path of pwtool convert IN.gif OUT.flc: the GIF read and each
// frame composed into a buffer of its screen, added to a flic being written, and the flic
// played back through the reader.
#include "fuzz_env.h"

namespace {
// Screens up to this many pixels are composed; larger ones are only read, as composing
// them tells the fuzzer nothing new and costs it most of its time.
constexpr uint32_t kMostComposedPixels = 1u << 18;
constexpr int kMostFrames = 300;
// Every frame composes, compares and writes its whole screen, so a wide screen gets fewer
// frames: one input stays well inside the fuzzer's second.
constexpr uint32_t kMostComposedWork = 1u << 20;  // pixels times frames

int framesFor(uint32_t pixels) {
    const uint32_t frames = kMostComposedWork / (pixels ? pixels : 1);
    return frames < 1 ? 1 : frames > kMostFrames ? kMostFrames : static_cast<int>(frames);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::bindOnce();
    fuzz::Choices choose(data, size);
    const char* in = fuzz::inputFile(data, size);
    PwGifReader* gif = nullptr;
    if (pwGifOpen(in, &gif) != PW_OK) {
        pwGifReadError();
        return 0;
    }
    const uint16_t width = pwGifWidth(gif), height = pwGifHeight(gif);
    const int16_t buffer = uint32_t{width} * height <= kMostComposedPixels ? pwBufferCreate(width, height) : -1;
    if (buffer >= 0 && pwBufferOpen(buffer) == PW_OK) {
        const uint16_t flags = static_cast<uint16_t>(choose.next() % 2 ? PW_FLIC_FLC : PW_FLIC_ROUND_COLORS);
        PwFlicWriter* flic = nullptr;
        pwFlicBegin(fuzz::outputFile(), width, height, flags, pwGifDelay(gif, 0) * 10u, &flic);
        PwColorTable table;
        const int most = framesFor(uint32_t{width} * height);
        for (int k = 0; k < pwGifFrames(gif) && k < most; ++k)
            if (pwGifNextFrame(gif, &table) == PW_OK) pwFlicAddFrame(flic, &table);
        FlicContext played{};
        if (pwFlicEnd(flic, true) == PW_OK && pwFlicOpen(fuzz::outputFile(), &played) == PW_OK) {
            for (int n = 0; n <= most && pwFlicPlayFrames(&played, 1, PW_NO_DELAY | PW_NO_REDUCTION) > 0;) ++n;
            pwFlicClose(&played);
        }
    }
    pwGifClose(gif);
    fuzz::freeBuffers();
    return 0;
}
