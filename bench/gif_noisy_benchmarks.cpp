// SPDX-License-Identifier: MIT
// pwtool convert of the 1,000-frame noisy flic to GIF, run whole as users run it, on the
// threads it takes by default (one a core) and with --jobs 1: what the GIF writer's
// threads give, beside ffmpeg's conversion of the same file (peers.py).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "child_process.h"
#include "noisy_flic.h"
#include "registry.h"

namespace pwbench {
namespace {

void noisyFlicToGif(benchmark::State& state, std::string folder, std::string jobs) {
    const std::string flic = noisyFlic(folder + "/noisy-640x480.flc");
    if (flic.empty()) {
        state.SkipWithError("cannot write the noisy flic");
        return;
    }
    std::vector<std::string> argv = {PW_TOOL_PATH, "convert", flic, folder + "/noisy-640x480.gif", "-q"};
    if (!jobs.empty()) argv.insert(argv.end(), {"--jobs", jobs});
    for (auto _ : state) {
        const ChildRun run = runChild(argv);
        if (!run.ok) {
            state.SkipWithError(("pwtool convert failed on " + flic).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(folder + "/noisy-640x480.gif"));
}

}  // namespace

void registerNoisyGifBenchmarks(const Workloads& w) {
    benchmark::RegisterBenchmark("process/gif/noisy-640x480", noisyFlicToGif, w.folder, std::string())
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("process/gif/noisy-640x480/jobs1", noisyFlicToGif, w.folder, std::string("1"))
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace pwbench
