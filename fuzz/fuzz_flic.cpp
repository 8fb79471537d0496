// SPDX-License-Identifier: MIT
// Flics: open, then every frame decoded from the file and from memory, into buffers of
// a few sizes at a few cursors, with and without reduction; then a skip and a rewind;
// and what was drawn goes out through both writers and back in.
#include "fuzz_env.h"

namespace {
// Enough frames for every real file; a fuzzed file may repeat its chunks without end.
constexpr int kMostFrames = 2000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::bindOnce();
    fuzz::Choices choose(data, size);
    const char* in = fuzz::inputFile(data, size);

    uint8_t header[128];
    int16_t width, height;
    pwFlicHeader(in, header);
    pwFlicSize(header, &width, &height);

    fuzz::openBuffer(choose.next());
    fuzz::placeCursor(choose.next());
    const uint16_t flags = static_cast<uint16_t>((choose.next() & (PW_AT_CURSOR | PW_NO_REDUCTION)) | PW_NO_DELAY);
    FlicContext flic{};
    if (pwFlicOpen(in, &flic) == PW_OK) {
        for (int frames = 0; frames < kMostFrames && pwFlicPlayFrames(&flic, 1, flags) > 0;) ++frames;
        pwFlicSkip(&flic, -1);
        pwFlicSkip(&flic, static_cast<int16_t>(choose.next()));
        pwFlicPlayFrames(&flic, static_cast<uint16_t>(1 + choose.next()), flags);
        // The same bytes from memory, from the start of the frames.
        fuzz::inputToMemory(data, size);
        pwFlicSkip(&flic, -1);
        pwFlicPlayFrames(&flic, static_cast<uint16_t>(1 + choose.next()), flags | PW_FROM_MEMORY);
        pwFlicClose(&flic);
    }
    const int16_t right = static_cast<int16_t>(pwGetMaxX()), bottom = static_cast<int16_t>(pwGetMaxY());
    if (pwMakePcx(0, right, 0, bottom, fuzz::outputFile()) == PW_OK) {
        pwMoveTo(0, 0);
        pwShowPcx(fuzz::outputFile(), PW_KEEP_PALETTE);
    }
    if (pwMakeBmp(0, right, 0, bottom, 256, fuzz::outputFile()) == PW_OK) pwShowBmp(fuzz::outputFile(), 0);
    fuzz::freeBuffers();
    return 0;
}
