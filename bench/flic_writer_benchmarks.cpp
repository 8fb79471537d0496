// SPDX-License-Identifier: MIT
// The flic writer against its reverse: a.fli's frames written back as FLI and as FLC
// (pwtool flic), beside each frame decoded and written as an exact PCX (pwtool frames).
// One iteration is the whole file; the "frames" counter makes the figures per frame and
// file_bytes is the flic's size.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "program_screen.h"
#include "registry.h"

namespace pwbench {

namespace {

struct Frame {
    std::vector<uint8_t> pixels;  // top row first
    PwColorTable table;
};

uint8_t* activeRow(int y) { return pwState.bits + static_cast<uint32_t>(pwState.maxY - y) * pwState.stride; }

// A buffer of the flic's size, open and active while this lives.
class FlicBuffer {
public:
    explicit FlicBuffer(const FlicContext& ctx) : handle_(pwBufferCreate(ctx.width, ctx.height)) {
        opened_ = handle_ >= 0 && pwBufferOpen(handle_) == PW_OK;
    }
    ~FlicBuffer() {
        pwBufferClose();
        if (handle_ >= 0) pwBufferFree(handle_);
    }
    FlicBuffer(const FlicBuffer&) = delete;
    FlicBuffer& operator=(const FlicBuffer&) = delete;
    bool opened() const { return opened_; }

private:
    int16_t handle_;
    bool opened_ = false;
};

// Every frame the header counts, with its own values and colours, as pwtool frames takes them.
std::vector<Frame> decodeFrames(const std::string& path, int& width, int& height) {
    FlicContext ctx{};
    std::vector<Frame> frames;
    if (pwFlicOpen(path.c_str(), &ctx) != PW_OK) return frames;
    const FlicBuffer buffer(ctx);
    width = ctx.width;
    height = ctx.height;
    reduceFlicPalette(PW_NO_REDUCTION);  // the identity translation
    while (buffer.opened() && frames.size() < ctx.frames && pwFlicPlayFrames(&ctx, 1, PW_NO_REDUCTION | PW_NO_DELAY) == 1) {
        Frame f;
        for (int y = 0; y < height; ++y) f.pixels.insert(f.pixels.end(), activeRow(y), activeRow(y) + width);
        pwFlicColors(&f.table);
        frames.push_back(std::move(f));
    }
    pwFlicClose(&ctx);
    return frames;
}

void setFileBytes(benchmark::State& state, const std::string& path) {
    struct stat written {};
    stat(path.c_str(), &written);
    state.counters["file_bytes"] = static_cast<double>(written.st_size);
}

void writeFlic(benchmark::State& state, std::string source, std::string target, uint16_t flags) {
    ProgramScreen program(24, 64, 48);
    int width = 0, height = 0;
    const std::vector<Frame> frames = decodeFrames(source, width, height);
    FlicContext size{};
    size.width = static_cast<uint16_t>(width);
    size.height = static_cast<uint16_t>(height);
    const FlicBuffer buffer(size);
    if (frames.empty() || !buffer.opened()) {
        state.SkipWithError(("no frame decoded from " + source).c_str());
        return;
    }
    for (auto _ : state) {
        PwFlicWriter* flic = nullptr;
        bool ok = pwFlicBegin(target.c_str(), static_cast<uint16_t>(width), static_cast<uint16_t>(height), flags, 71,
                              &flic) == PW_OK;
        for (const Frame& f : frames) {
            for (int y = 0; y < height; ++y) std::memcpy(activeRow(y), f.pixels.data() + size_t(y) * width, width);
            ok = ok && pwFlicAddFrame(flic, &f.table) == PW_OK;
        }
        if (pwFlicEnd(flic, ok) != PW_OK || !ok) {
            state.SkipWithError(("cannot write " + target).c_str());
            return;
        }
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    setFileBytes(state, target);
}

// What pwtool frames does with each frame: decoded exact, written as an exact PCX.
void writeFrames(benchmark::State& state, std::string source, std::string target) {
    ProgramScreen program(24, 64, 48);
    FlicContext ctx{};
    if (pwFlicOpen(source.c_str(), &ctx) != PW_OK) {
        state.SkipWithError(("cannot open " + source).c_str());
        return;
    }
    const FlicBuffer buffer(ctx);
    const auto right = static_cast<int16_t>(ctx.width - 1), bottom = static_cast<int16_t>(ctx.height - 1);
    PwColorTable table;
    for (auto _ : state) {
        if (!buffer.opened()) break;
        pwFlicSkip(&ctx, -1);
        reduceFlicPalette(PW_NO_REDUCTION);
        for (uint16_t k = 0; k < ctx.frames && pwFlicPlayFrames(&ctx, 1, PW_NO_REDUCTION | PW_NO_DELAY) == 1; ++k) {
            pwFlicColors(&table);
            if (pwMakePcxExact(0, right, 0, bottom, &table, target.c_str()) != PW_OK) {
                state.SkipWithError(("cannot write " + target).c_str());
                pwFlicClose(&ctx);
                return;
            }
        }
    }
    state.counters["frames"] = ctx.frames;
    pwFlicClose(&ctx);
}

}  // namespace

void registerFlicWriterBenchmarks(const Workloads& w) {
    if (w.aFli.empty()) return;
    benchmark::RegisterBenchmark("flicw/a.fli/frames-pcx", writeFrames, w.aFli, w.scratch + "/frame.pcx")
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("flicw/a.fli/fli", writeFlic, w.aFli, w.scratch + "/back.fli", uint16_t{0})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("flicw/a.fli/flc", writeFlic, w.aFli, w.scratch + "/back.flc", PW_FLIC_FLC)
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace pwbench
