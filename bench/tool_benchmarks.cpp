// SPDX-License-Identifier: MIT
// pwtool run whole, as users run it: every frame of a.fli written as BMP files (and, on
// a worker a core and on one, as PNG and BMP), from the program's start to its exit. One
// iteration is one run, into the same folder each time (the files of the run before are
// replaced, as a user's second run replaces them).
// Beside it, the floor: the same files' bytes saved plainly, in this process, and saved
// through the kit's safe save. And the thumbnail a file manager asks for, of a large
// photo, true colour and 8-bit, with the run's peak memory beside its time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "child_process.h"
#include "plain_save.h"
#include "registry.h"
#include "scale_workloads.h"

namespace pwbench {

namespace {

std::vector<std::string> framesArgs(const std::string& flic, const std::string& folder) {
    return {PW_TOOL_PATH, "frames", flic, folder + "/f%04d.bmp"};
}

void runFrames(benchmark::State& state, const std::vector<std::string>& argv, const std::string& flic,
               const std::string& folder) {
    std::filesystem::create_directories(folder);
    for (auto _ : state) {
        const ChildRun run = runChild(argv);
        if (!run.ok) {
            state.SkipWithError(("pwtool frames failed on " + flic).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
}

void framesOfFlic(benchmark::State& state, std::string flic, std::string folder) {
    runFrames(state, framesArgs(flic, folder), flic, folder);
}

// pwtool frames into extension files, on the default workers (one a core) or on jobs.
void framesOnWorkers(benchmark::State& state, std::string flic, std::string folder, std::string extension,
                     std::string jobs) {
    std::vector<std::string> argv = {PW_TOOL_PATH, "frames", flic, folder + "/f%04d." + extension};
    if (!jobs.empty()) argv.insert(argv.end(), {"--jobs", jobs});
    runFrames(state, argv, flic, folder);
}

struct SavedFile {
    std::string path;
    std::vector<uint8_t> bytes;
};

// The files one pwtool run writes, read back, in the order it wrote them.
std::vector<SavedFile> filesOfOneRun(const std::string& flic, const std::string& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (!runChild(framesArgs(flic, folder)).ok) return {};
    std::vector<SavedFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({entry.path().string() + ".plain",
                         {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }
    std::sort(files.begin(), files.end(), [](const SavedFile& a, const SavedFile& b) { return a.path < b.path; });
    return files;
}

// The same files saved again in this process, plainly or through the kit's safe save.
void framesSavedBy(benchmark::State& state, SaveBytes save, std::string flic, std::string folder) {
    const std::vector<SavedFile> files = filesOfOneRun(flic, folder);
    if (files.empty()) {
        state.SkipWithError(("pwtool frames failed on " + flic).c_str());
        return;
    }
    for (auto _ : state)
        for (const SavedFile& f : files)
            if (!save(f.bytes, f.path)) {
                state.SkipWithError(("cannot write " + f.path).c_str());
                return;
            }
}

// pwtool thumbnail at the file managers' usual size. side: a scale row's 8-bit photo of
// that side, made the first time it is asked for, in place of picture.
void thumbnailOf(benchmark::State& state, std::string picture, int side, std::string folder) {
    if (side > 0) picture = scalePicture(folder, false, true, side);
    const std::string out = folder + "/thumb-" + std::to_string(side) + ".png";
    const std::vector<std::string> argv = {PW_TOOL_PATH, "thumbnail", "-s", "256", picture, out};
    double peak = 0;
    for (auto _ : state) {
        const ChildRun run = runChild(argv);
        if (!run.ok) {
            state.SkipWithError(("pwtool thumbnail failed on " + picture).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakBytes);
    }
    state.counters["peak_bytes"] = peak;
}

}  // namespace

void registerToolBenchmarks(const Workloads& w) {
    benchmark::RegisterBenchmark("process/thumbnail/bmp24-photo", thumbnailOf, w.bmp24Photo, 0, w.folder)
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("process/thumbnail/bmp8-photo-4096", thumbnailOf, std::string(), 4096, w.folder)
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
    if (w.aFli.empty()) return;
    benchmark::RegisterBenchmark("process/frames/a.fli", framesOfFlic, w.aFli, w.scratch + "/frames-a")
        ->UseManualTime()
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    // The same to PNG and to BMP, on a worker a core and on one, set against ffmpeg.
    for (const char* extension : {"png", "bmp"})
        for (const char* jobs : {"", "1"}) {
            const std::string row = std::string("process/frames/a.fli/") + extension + (*jobs ? "/jobs1" : "");
            benchmark::RegisterBenchmark(row.c_str(), framesOnWorkers, w.aFli,
                                         w.scratch + "/frames-a-" + extension + (*jobs ? "-1" : ""), extension, jobs)
                ->UseManualTime()
                ->Iterations(20)
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::RegisterBenchmark("floor/process/frames/a.fli", framesSavedBy, saveBytesPlainly, w.aFli,
                                 w.scratch + "/frames-floor")
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("floor/safe-save/process/frames/a.fli", framesSavedBy, saveBytesSafely, w.aFli,
                                 w.scratch + "/frames-safe")
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace pwbench
