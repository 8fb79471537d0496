// SPDX-License-Identifier: MIT
// The flic player: every frame of a file decoded with no delay, with and without the
// paste of each frame, and the flic's own palette reduction. One iteration is one whole
// pass over the file; the "frames" counter says how many frames a pass decoded.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "plain_save.h"
#include "program_screen.h"
#include "registry.h"

namespace pwbench {

namespace {

constexpr int kClientWidth = 640, kClientHeight = 400;

// The program's buffer sized for the flic, as its Open does, and the flic opened on a
// context of our own.
class OpenFlic {
public:
    OpenFlic(benchmark::State& state, const std::string& path, int depth)
        : program_(depth, kClientWidth, kClientHeight) {
        uint8_t header[128];
        if (pwFlicHeader(path.c_str(), header) != PW_OK) {
            state.SkipWithError(("not a flic: " + path).c_str());
            return;
        }
        pwFlicSize(header, &app.imageWidth, &app.imageHeight);
        ResizeBuffer();
        if (pwFlicOpen(path.c_str(), &context_) != PW_OK) {
            state.SkipWithError(("cannot open " + path).c_str());
            return;
        }
        opened_ = true;
    }
    ~OpenFlic() {
        if (opened_) pwFlicClose(&context_);
    }
    bool opened() const { return opened_; }

    // One pass from the first frame to the end; gives the frames decoded.
    int pass(bool paste) {
        pwFlicSkip(&context_, -1);
        int frames = 0;
        while (pwFlicPlayFrames(&context_, 1, PW_NO_DELAY) > 0) {
            ++frames;
            if (paste)
                pwPaste(0, static_cast<int16_t>(app.imageWidth - 1), 0, static_cast<int16_t>(app.imageHeight - 1), 0,
                        kClientWidth - 1, 0, kClientHeight - 1);
        }
        return frames;
    }

private:
    ProgramScreen program_;
    FlicContext context_{};
    bool opened_ = false;
};

void playFlic(benchmark::State& state, std::string path, bool paste, int depth) {
    OpenFlic flic(state, path, depth);
    if (!flic.opened()) return;
    int frames = flic.pass(paste);
    if (frames == 0) {
        state.SkipWithError(("no frame decoded from " + path).c_str());
        return;
    }
    for (auto _ : state) frames = flic.pass(paste);
    state.counters["frames"] = frames;
}

void reduceFlicColors(benchmark::State& state) {
    ProgramScreen program(24, 64, 48);
    const Picture photo = photoPicture();
    for (auto _ : state) {
        std::memcpy(flicPalette, photo.palette, sizeof flicPalette);
        benchmark::DoNotOptimize(reduceFlicPalette(0));
    }
}

// The flic to an animated GIF, as `convert a.fli a.gif` makes it: one iteration is the
// whole file; the "bytes" counter is the GIF's size.
void flicToGif(benchmark::State& state, std::string path, std::string target) {
    OpenFlic flic(state, path, 24);
    if (!flic.opened()) return;
    for (auto _ : state) {
        if (pwFlicToGif(path.c_str(), target.c_str(), nullptr, nullptr) != PW_OK) {
            state.SkipWithError(("cannot write " + target).c_str());
            return;
        }
    }
    struct stat written {};
    stat(target.c_str(), &written);
    state.counters["bytes"] = static_cast<double>(written.st_size);
}

// What saving the GIF's bytes alone takes, plainly or through the kit's safe save: the
// part of a gif/ row that is the file, not the frames.
void gifSavedBy(benchmark::State& state, SaveBytes save, std::string path, std::string target) {
    OpenFlic flic(state, path, 24);
    if (!flic.opened()) return;
    if (pwFlicToGif(path.c_str(), target.c_str(), nullptr, nullptr) != PW_OK) {
        state.SkipWithError(("cannot write " + target).c_str());
        return;
    }
    const std::vector<uint8_t> bytes = fileBytes(target);
    for (auto _ : state)
        if (!save(bytes, target)) {
            state.SkipWithError(("cannot write " + target).c_str());
            break;
        }
}

// A 320x200 flic whose every frame changes every colour and no pixel, written by the
// kit's flic writer: each frame is a palette step and a translation of the whole
// rectangle again, the dearest frame a file without a picture change can hold.
std::string writePaletteChangeFlic(const std::string& path) {
    constexpr uint16_t kW = 320, kH = 200;
    constexpr int kFrames = 32;
    const int16_t handle = pwBufferCreate(kW, kH);
    if (handle < 0 || pwBufferOpen(handle) != PW_OK) return {};
    for (int y = 0; y < kH; ++y) {
        uint8_t* row = pwState.bits + static_cast<uint32_t>(pwState.maxY - y) * pwState.stride;
        for (int x = 0; x < kW; ++x) row[x] = static_cast<uint8_t>(x + 3 * y);
    }
    PwFlicWriter* flic = nullptr;
    bool written = pwFlicBegin(path.c_str(), kW, kH, PW_FLIC_FLC, 70, &flic) == PW_OK;
    for (int k = 0; written && k < kFrames; ++k) {
        PwColorTable table{0, 256, {}};
        for (int i = 0; i < 256; ++i) {
            const uint8_t v = static_cast<uint8_t>(i + 8 * k);
            table.colors[i] = {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v * 7)};
        }
        written = pwFlicAddFrame(flic, &table) == PW_OK;
    }
    written = flic && pwFlicEnd(flic, written) == PW_OK && written;
    pwBufferClose();
    pwBufferFree(handle);
    return written ? path : std::string();
}

}  // namespace

void registerFlicBenchmarks(const Workloads& w) {
    {
        ProgramScreen program(24, 64, 48);
        const std::string recolour = writePaletteChangeFlic(w.scratch + "/palette-change.flc");
        if (!recolour.empty())
            benchmark::RegisterBenchmark("flic/palette-change/decode", playFlic, recolour, false, 24)
                ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("reduce/flic-palette", reduceFlicColors)->Unit(benchmark::kMicrosecond);
    struct File {
        const char* name;
        const std::string& path;
    };
    for (const File& file : {File{"a.fli", w.aFli}, File{"2422.flc", w.flc2422}}) {
        if (file.path.empty()) continue;
        const std::string name = std::string("flic/") + file.name;
        benchmark::RegisterBenchmark((name + "/decode").c_str(), playFlic, file.path, false, 24)
            ->Unit(benchmark::kMicrosecond);
        for (int depth : {24, 8})
            benchmark::RegisterBenchmark((name + "/decode+paste/depth" + std::to_string(depth)).c_str(), playFlic,
                                         file.path, true, depth)
                ->Unit(benchmark::kMicrosecond);
        const std::string gif = w.scratch + "/" + file.name + ".gif";
        benchmark::RegisterBenchmark((std::string("gif/") + file.name).c_str(), flicToGif, file.path, gif)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("floor/save/gif/") + file.name).c_str(), gifSavedBy,
                                     saveBytesPlainly, file.path, gif + ".plain")
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("floor/safe-save/gif/") + file.name).c_str(), gifSavedBy,
                                     saveBytesSafely, file.path, gif + ".safe")
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace pwbench
