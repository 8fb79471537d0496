// SPDX-License-Identifier: MIT
// How the cost grows with the work: the time and peak memory of an Open and a Make at
// 1 to 64 megapixels, and of pwtool's frames and GIF output at 100 to 10,000 frames.
// Every run is a process of its own, so that its peak memory is its own: an Open or a
// Make in a child pwbench (pwbench --scale-child), timed and measured there, and pwtool
// whole. Counters: peak_bytes (the peak above the process's size just before the work;
// for pwtool its peak above that of `pwtool --version`) and work_bytes (the picture's
// bytes, or the frames').
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "child_process.h"
#include "program_screen.h"
#include "registry.h"
#include "scale_workloads.h"

namespace pwbench {

namespace {

std::string& selfPath() {
    static std::string path;
    return path;
}

// A child's peak resident size counts the memory of the process that started it (the
// size it had when it forked, or with vfork its whole peak), and this process has held
// the scale pictures. So a fresh pwbench starts the program and reports what it took.
ChildRun measuredInChild(const std::vector<std::string>& argv) {
    std::vector<std::string> measured{selfPath(), "--scale-child", "run"};
    measured.insert(measured.end(), argv.begin(), argv.end());
    ChildRun run = runChild(measured);
    std::istringstream(run.output) >> run.seconds >> run.peakBytes;
    run.ok = run.ok && run.seconds > 0;
    return run;
}

struct ScaleFile {
    bool pcx, photo;
    int side;
    std::string name() const {
        return std::string(pcx ? "pcx-" : "bmp8-") + (photo ? "photo/" : "flat/") +
               std::to_string(side / 1024 * side / 1024) + "mp";
    }
};

// One Open or Make in a child; its time and peak go to the benchmark.
void pictureInChild(benchmark::State& state, std::string folder, ScaleFile file, bool make) {
    const std::string path = scalePicture(folder, file.pcx, file.photo, file.side);
    const std::string target = folder + "/out/scale-made" + (file.pcx ? ".pcx" : ".bmp");
    double peak = 0;
    for (auto _ : state) {
        const ChildRun run = runChild({selfPath(), "--scale-child", make ? "make" : "open", path, target});
        double seconds = 0;
        std::istringstream(run.output) >> seconds >> peak;
        if (!run.ok || seconds <= 0) {
            state.SkipWithError(("the child could not " + std::string(make ? "make " : "open ") + path).c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak_bytes"] = peak;
    state.counters["work_bytes"] = static_cast<double>(file.side) * file.side;
}

// pwtool's peak memory with nothing to do: the base that the tool rows' peaks are above.
double toolBaseBytes() {
    static const double base = [] {
        const ChildRun run = measuredInChild({PW_TOOL_PATH, "--version"});
        return run.ok ? run.peakBytes : 0.0;
    }();
    return base;
}

// pwtool as users run it, on a flic of the given frames.
void toolInChild(benchmark::State& state, std::string folder, int frames, bool gif) {
    const std::string flic = scaleFlic(folder, frames);
    const std::string out = folder + "/out/scale-frames-" + std::to_string(frames);
    std::filesystem::create_directories(out);
    const std::vector<std::string> argv =
        gif ? std::vector<std::string>{PW_TOOL_PATH, "convert", flic, out + ".gif"}
            : std::vector<std::string>{PW_TOOL_PATH, "frames", flic, out + "/f%05d.bmp"};
    double peak = 0;
    for (auto _ : state) {
        const ChildRun run = measuredInChild(argv);
        if (!run.ok) {
            state.SkipWithError(("pwtool failed on " + flic).c_str());
            return;
        }
        peak = run.peakBytes;
        state.SetIterationTime(run.seconds);
    }
    state.counters["peak_bytes"] = peak - toolBaseBytes();
    state.counters["work_bytes"] = static_cast<double>(frames) * kScaleFlicWidth * kScaleFlicHeight;
}

// The child's side: the program started at the benchmark's window size, then the one
// operation timed, its peak memory measured above the process's size just before it.
int runOperation(const std::string& what, const std::string& path, const std::string& target) {
    const bool pcx = path.size() > 4 && path.compare(path.size() - 4, 4, ".pcx") == 0;
    ProgramScreen program(24, kWidth, kHeight);
    if (what == "make") program.command(pcx ? kCmdPcxOpen : kCmdBmpOpen, path);
    if (app.imageWidth <= 0 && what == "make") return 1;
    resetPeakResident();
    const double base = residentBytes();
    const auto start = std::chrono::steady_clock::now();
    int16_t result = PW_OK;
    if (what == "open")
        program.command(pcx ? kCmdPcxOpen : kCmdBmpOpen, path);
    else
        result = pcx ? pwMakePcx(0, static_cast<int16_t>(app.imageWidth - 1), 0,
                                 static_cast<int16_t>(app.imageHeight - 1), target.c_str())
                     : pwMakeBmp(0, static_cast<int16_t>(app.imageWidth - 1), 0,
                                 static_cast<int16_t>(app.imageHeight - 1), 256, target.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result != PW_OK || app.imageWidth <= 0 || !program.screen().messageBoxes.empty()) return 1;
    std::printf("%.9f %.0f\n", seconds, peakResidentBytes() - base);
    return 0;
}

// pwbench --scale-child run PROGRAM ARGS...: the program's wall time and peak.
int runMeasured(int argc, char** argv) {
    const ChildRun run = runChild(std::vector<std::string>(argv + 3, argv + argc));
    if (!run.ok) return 1;
    std::printf("%.9f %.0f\n", run.seconds, run.peakBytes);
    return 0;
}

}  // namespace

int scaleChild(int argc, char** argv) {
    if (argc > 3 && std::string(argv[2]) == "run") return runMeasured(argc, argv);
    if (argc != 5) return 2;
    return runOperation(argv[2], argv[3], argv[4]);
}

void registerScaleBenchmarks(const Workloads& w, const char* self) {
    selfPath() = self;
    for (bool make : {false, true})
        for (bool pcx : {false, true})
            for (bool photo : {true, false})
                for (int side : kScaleSides) {
                    const ScaleFile file{pcx, photo, side};
                    benchmark::RegisterBenchmark(("scale/" + std::string(make ? "make/" : "open/") + file.name()).c_str(),
                                                 pictureInChild, w.folder, file, make)
                        ->UseManualTime()
                        ->Iterations(1)
                        ->Unit(benchmark::kMillisecond);
                }
    for (bool gif : {false, true})
        for (int frames : {100, 1000, 10000})
            benchmark::RegisterBenchmark(
                ("scale/" + std::string(gif ? "gif/" : "frames/") + std::to_string(frames)).c_str(), toolInChild,
                w.folder, frames, gif)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
}

}  // namespace pwbench
