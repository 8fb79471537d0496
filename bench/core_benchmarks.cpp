// SPDX-License-Identifier: MIT
// The kit's core alone: colour reduction of a 256-colour picture, and the paste.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "program_screen.h"
#include "registry.h"

namespace pwbench {

namespace {

// Puts a picture's rows into the active buffer (bottom-up, as the codecs store them).
void drawIntoBuffer(const Picture& picture, int width, int height) {
    for (int y = 0; y < height; ++y)
        std::memcpy(pwState.bits + static_cast<size_t>(pwState.maxY - y) * pwState.stride,
                    picture.pixels.data() + static_cast<size_t>(y) * picture.width, static_cast<size_t>(width));
}

// The program's own buffer replaced by one of this size, as an Open does.
void resizeProgramBuffer(int width, int height) {
    app.imageWidth = static_cast<int16_t>(width);
    app.imageHeight = static_cast<int16_t>(height);
    ResizeBuffer();
}

// Only the reduction is timed: each round starts again from the decoded picture and
// the file's palette.
void reduceColors(benchmark::State& state) {
    ProgramScreen program(24, 64, 48);
    resizeProgramBuffer(kWidth, kHeight);
    const Picture photo = photoPicture();
    ColorTriple palette[256];
    for (auto _ : state) {
        drawIntoBuffer(photo, kWidth, kHeight);
        std::memcpy(palette, photo.palette, sizeof palette);
        auto start = std::chrono::steady_clock::now();
        pwReduceColors(10, 236, palette);
        auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(palette);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void paste(benchmark::State& state, int depth) {
    ProgramScreen program(depth, 1280, 960);
    resizeProgramBuffer(640, 480);
    const Picture photo = photoPicture();
    drawIntoBuffer(photo, 640, 480);
    pwSetColors(10, 236, photo.palette + 10);
    for (auto _ : state) {
        pwPaste(0, 639, 0, 479, 0, 1279, 0, 959);
        benchmark::ClobberMemory();
    }
}

}  // namespace

void registerCoreBenchmarks(const Workloads&) {
    benchmark::RegisterBenchmark("reduce/256-colors", reduceColors)->UseManualTime()->Unit(benchmark::kMicrosecond);
    for (int depth : {24, 8})
        benchmark::RegisterBenchmark(("paste/640x480-to-1280x960/depth" + std::to_string(depth)).c_str(), paste,
                                     depth)
            ->Unit(benchmark::kMicrosecond);
}

}  // namespace pwbench
