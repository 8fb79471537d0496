// SPDX-License-Identifier: MIT
// Every format on a canvas of the size its own header claims, so that work which grows
// with the canvas shows, where the other targets decode into small buffers only. The
// canvas is scaled down to at most kMostPixels so that one run stays inside the fuzzer's
// time limit. A flic's frames are played one call each, and each call's whole-picture
// work is held to its bound: one palette step, one clear of the whole rectangle, and no
// more black pixels than that clear and the call's bytes can account for.
#include <cstdio>
#include <cstdlib>

#include "fuzz_env.h"
#include "kit/flic/flic_work.h"

namespace {

constexpr uint32_t kMostPixels = 1u << 20;
constexpr int kMostFrames = 16;
// Columns a byte of delta or run data can carry a line (a skip of 255 for two bytes, a
// run of 256 pixels for four), well over.
constexpr uint64_t kPixelsPerByte = 256;

struct Canvas {
    uint16_t width, height;
};

// The claimed size, each side at least 1, scaled to at most kMostPixels.
Canvas canvasFor(uint32_t width, uint32_t height) {
    width = width ? width : 1;
    height = height ? height : 1;
    while (width * height > kMostPixels) {
        if (width >= height) width = (width + 1) / 2;
        else height = (height + 1) / 2;
    }
    return {static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
}

int16_t openCanvas(Canvas c) {
    int16_t handle = pwBufferCreate(c.width, c.height);
    pwBufferOpen(handle);
    pwBufferColors();
    return handle;
}

void fail(const char* what, uint64_t got, uint64_t bound) {
    std::fprintf(stderr, "flic call did %llu %s, more than %llu\n", static_cast<unsigned long long>(got), what,
                 static_cast<unsigned long long>(bound));
    std::abort();
}

// One call of one frame, its work held to the bound.
bool playOneFrame(FlicContext& flic, uint16_t flags, uint64_t bytes) {
    const FlicWork before = flicWorkDone();
    const bool played = pwFlicPlayFrames(&flic, 1, flags) > 0;
    const FlicWork after = flicWorkDone();
    const uint64_t rectangle = uint64_t{pwState.width} * pwState.height;
    if (after.reductions - before.reductions > 1) fail("palette steps", after.reductions - before.reductions, 1);
    if (after.clears - before.clears > 1) fail("whole clears", after.clears - before.clears, 1);
    const uint64_t blackBound = rectangle + kPixelsPerByte * bytes;
    if (after.blackPixels - before.blackPixels > blackBound)
        fail("black pixels", after.blackPixels - before.blackPixels, blackBound);
    return played;
}

void playFlic(const char* in, const uint8_t* data, size_t size, fuzz::Choices& choose) {
    uint8_t header[128];
    int16_t width, height;
    pwFlicHeader(in, header);
    pwFlicSize(header, &width, &height);
    openCanvas(canvasFor(static_cast<uint16_t>(width), static_cast<uint16_t>(height)));
    fuzz::placeCursor(choose.next());
    const uint16_t flags = static_cast<uint16_t>((choose.next() & (PW_AT_CURSOR | PW_NO_REDUCTION)) | PW_NO_DELAY);
    FlicContext flic{};
    if (pwFlicOpen(in, &flic) != PW_OK) return;
    for (int frames = 0; frames < kMostFrames && playOneFrame(flic, flags, size);) ++frames;
    // The same bytes from memory, from the start of the frames.
    fuzz::inputToMemory(data, size);
    pwFlicSkip(&flic, -1);
    for (int frames = 0; frames < kMostFrames && playOneFrame(flic, flags | PW_FROM_MEMORY, pwState.ioSize);)
        ++frames;
    pwFlicClose(&flic);
}

void showBmp(const char* in, const uint8_t* data, size_t size, fuzz::Choices& choose) {
    uint8_t header[kPwBmpHeaderSize];
    int16_t width, height;
    pwBmpHeader(in, header);
    pwBmpSize(header, &width, &height);
    openCanvas(canvasFor(static_cast<uint16_t>(width), static_cast<uint16_t>(height)));
    pwShowBmp(in, static_cast<uint16_t>(choose.next() & 0x0F));
    fuzz::inputToMemory(data, size);
    pwShowBmp(in, static_cast<uint16_t>((choose.next() & 0x0F) | PW_FROM_MEMORY));
}

void showPcx(const char* in, const uint8_t* data, size_t size, fuzz::Choices& choose) {
    PcxHeader header;
    int16_t minx, maxx, miny, maxy;
    pwPcxHeader(in, &header);
    pwPcxExtents(&header, &minx, &maxx, &miny, &maxy);
    // The window's sides as the program takes them, 16 bits unsigned.
    openCanvas(canvasFor(static_cast<uint16_t>(maxx - minx + 1), static_cast<uint16_t>(maxy - miny + 1)));
    pwShowPcx(in, static_cast<uint16_t>(choose.next() & 0x0F));
    fuzz::inputToMemory(data, size);
    pwShowPcx(in, static_cast<uint16_t>((choose.next() & 0x0F) | PW_FROM_MEMORY));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::bindOnce();
    fuzz::Choices choose(data, size);
    const char* in = fuzz::inputFile(data, size);
    uint8_t flicHeader[128];
    uint8_t bmpHeader[kPwBmpHeaderSize];
    PcxHeader pcxHeader;
    if (pwFlicHeader(in, flicHeader) == PW_OK) playFlic(in, data, size, choose);
    else if (pwBmpHeader(in, bmpHeader) == PW_OK) showBmp(in, data, size, choose);
    else if (pwPcxHeader(in, &pcxHeader) == PW_OK) showPcx(in, data, size, choose);
    fuzz::freeBuffers();
    return 0;
}
