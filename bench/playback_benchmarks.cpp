// SPDX-License-Identifier: MIT
// The window's steps through a flic: a step back decodes again from the first frame, so
// Left from the last frame is the dearest step there is; a step forward decodes one.
// One iteration is one step, pasted over the client area as the window shows it.
#include <benchmark/benchmark.h>

#include <string>

#include "app/playback.h"
#include "program_screen.h"
#include "registry.h"

namespace pwbench {

namespace {

constexpr int kClientWidth = 640, kClientHeight = 480;

void stepBackFromTheLastFrame(benchmark::State& state, std::string path) {
    ProgramScreen program(24, kClientWidth, kClientHeight);
    program.command(kCmdFlicOpen, path);
    if (app.frameCount < 2 || !ShowFlicFrame(app.frameCount)) {
        state.SkipWithError(("no last frame in " + path).c_str());
        return;
    }
    const uint16_t before = static_cast<uint16_t>(app.frameCount - 1);
    for (auto _ : state) {
        if (!ShowFlicFrame(before)) {
            state.SkipWithError(("no frame " + std::to_string(before) + " in " + path).c_str());
            return;
        }
    }
    state.counters["frames"] = before;
}

void stepForward(benchmark::State& state, std::string path) {
    ProgramScreen program(24, kClientWidth, kClientHeight);
    program.command(kCmdFlicOpen, path);
    for (auto _ : state)
        if (!StepFlicForward()) {
            state.SkipWithError(("no frame in " + path).c_str());
            return;
        }
}

}  // namespace

void registerPlaybackBenchmarks(const Workloads& w) {
    struct File {
        const char* name;
        const std::string& path;
    };
    for (const File& file : {File{"a.fli", w.aFli}, File{"2422.flc", w.flc2422}}) {
        if (file.path.empty()) continue;
        const std::string name = std::string("window/") + file.name;
        benchmark::RegisterBenchmark((name + "/step-back-from-last").c_str(), stepBackFromTheLastFrame, file.path)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/step-forward").c_str(), stepForward, file.path)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace pwbench
