// SPDX-License-Identifier: MIT
// pwtool flic run whole on three sets of frames: a.fli's and 2422.flc's (as pwtool frames
// writes them) and a sprite moving over a textured background, made from a fixed seed.
// One iteration is one run; file_bytes is the flic's size, which report.py sets against
// the smallest that another FLC encoder makes of the same kind of frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "child_process.h"
#include "registry.h"

namespace pwbench {

namespace {

constexpr int kSpriteFrames = 200;
constexpr int kSpriteWidth = 40, kSpriteHeight = 32;

// 256 colours of 6 bits widened, which FLI and FLC both hold exactly.
void sixBitPalette(Picture& p) {
    for (int i = 0; i < 256; ++i) {
        const auto part = [](int v) { return static_cast<uint8_t>((v % 64) * 255 / 63); };
        p.palette[i] = {part(i), part(i * 5 + 17), part(i * 11 + 40)};
    }
}

// An ellipse of one colour with an outline of another, at (left, top) over the background.
void drawSprite(Picture& p, int left, int top) {
    const double a = kSpriteWidth / 2.0, b = kSpriteHeight / 2.0;
    for (int y = 0; y < kSpriteHeight; ++y)
        for (int x = 0; x < kSpriteWidth; ++x) {
            const double dx = (x + 0.5 - a) / a, dy = (y + 0.5 - b) / b;
            const double d = dx * dx + dy * dy;
            if (d <= 1.0) p.pixels[static_cast<size_t>((top + y) * p.width + left + x)] = d > 0.8 ? 250 : 240;
        }
}

// The sprite's frames as PCX files in folder: it moves a pixel right every frame and a
// pixel up or down, over a background of 64 values in no runs.
std::vector<std::string> spriteFrames(const std::string& folder) {
    std::filesystem::create_directories(folder);
    Picture background;
    background.width = 320;
    background.height = 200;
    background.pixels.resize(320 * 200);
    std::mt19937 rng(2024);
    for (uint8_t& v : background.pixels) v = static_cast<uint8_t>(16 + rng() % 64);
    sixBitPalette(background);
    std::vector<std::string> paths;
    for (int k = 0; k < kSpriteFrames; ++k) {
        Picture frame = background;
        drawSprite(frame, 20 + k, 40 + std::abs(k % 60 - 30));
        char name[32];
        std::snprintf(name, sizeof name, "/s%03d.pcx", k);
        paths.push_back(folder + name);
        writePcx(paths.back(), frame);
    }
    return paths;
}

// A flic's frames as pwtool frames writes them (exact PCX), in order.
std::vector<std::string> framesOf(const std::string& flic, const std::string& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (!runChild({PW_TOOL_PATH, "frames", flic, folder + "/f%04d.pcx"}).ok) return {};
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// source: a flic whose frames are taken, or empty for the sprite's.
void pwtoolFlic(benchmark::State& state, std::string source, std::string folder, std::string target) {
    const std::vector<std::string> frames = source.empty() ? spriteFrames(folder) : framesOf(source, folder);
    if (frames.empty()) {
        state.SkipWithError(("no frames of " + source).c_str());
        return;
    }
    std::vector<std::string> argv = {PW_TOOL_PATH, "flic", target, "--delay", "70"};
    argv.insert(argv.end(), frames.begin(), frames.end());
    for (auto _ : state) {
        const ChildRun run = runChild(argv);
        if (!run.ok) {
            state.SkipWithError(("pwtool flic failed on the frames in " + folder).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(target));
}

void registerRun(const std::string& name, const std::string& source, const std::string& folder,
                 const std::string& target) {
    benchmark::RegisterBenchmark(name.c_str(), pwtoolFlic, source, folder, target)
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

void registerFlicSizeBenchmarks(const Workloads& w) {
    const std::string s = w.scratch;
    registerRun("process/flic/sprite/flc", "", s + "/sprite-frames", s + "/sprite.flc");
    if (w.aFli.empty()) return;
    registerRun("process/flic/a.fli/flc", w.aFli, s + "/a-frames", s + "/a-again.flc");
    registerRun("process/flic/a.fli/fli", w.aFli, s + "/a-frames", s + "/a-again.fli");
    registerRun("process/flic/2422.flc/flc", w.flc2422, s + "/2422-frames", s + "/2422-again.flc");
}

}  // namespace pwbench
