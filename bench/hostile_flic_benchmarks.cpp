// SPDX-License-Identifier: MIT
// Flics made to cost the most on the largest canvas a buffer takes (16384 x 16384): one
// frame of 65535 sub-chunks of a kind, played into the program's buffer as its Open
// plays the first frame. One iteration is that one frame; the buffer and the flic's own
// values are made once, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "byte_writer.h"
#include "program_screen.h"
#include "registry.h"

namespace pwbench {

namespace {

constexpr uint16_t kSide = 16384;
constexpr int kSubChunks = 65535;
void chunk(Bytes& out, uint16_t type, const Bytes& data) {
    put32(out, static_cast<uint32_t>(6 + data.size()));
    put16(out, type);
    out.insert(out.end(), data.begin(), data.end());
}

// The sub-chunks of the one frame.
enum class Kind { Blacks, Palettes, BlacksBetweenDeltas, BlacksBetweenLastPixels };

Bytes subChunks(Kind kind) {
    Bytes out;
    for (int k = 0; k < kSubChunks; ++k) {
        const auto v = static_cast<uint8_t>(k);
        const bool drawTurn = k % 2 == 0;
        switch (kind) {
            case Kind::Blacks: chunk(out, 13, {}); break;
            case Kind::Palettes: chunk(out, 4, {1, 0, v, 1, v, uint8_t(v * 7), uint8_t(255 - v)}); break;
            case Kind::BlacksBetweenDeltas:
                // A type 12 delta of one pixel at column 255 of some row, then a black.
                if (drawTurn) chunk(out, 12, {uint8_t(k >> 1), uint8_t(k >> 9 & 0x3F), 1, 0, 1, 255, 1, 9});
                else chunk(out, 13, {});
                break;
            case Kind::BlacksBetweenLastPixels: {
                // A type 7 delta of 64 rows, each its last column and its first pair.
                if (!drawTurn) {
                    chunk(out, 13, {});
                    break;
                }
                Bytes d;
                put16(d, 64);
                for (int y = 0; y < 64; ++y) d.insert(d.end(), {9, 0x80, 1, 0, 0, 1, 9, 9});
                chunk(out, 7, d);
                break;
            }
        }
    }
    return out;
}

std::string writeFlic(const std::string& path, Kind kind) {
    const Bytes subs = subChunks(kind);
    Bytes file;
    put32(file, static_cast<uint32_t>(128 + 16 + subs.size()));
    put16(file, 0xAF12);
    put16(file, 1);  // frames
    put16(file, kSide);
    put16(file, kSide);
    put16(file, 8);
    file.resize(128, 0);
    put32(file, static_cast<uint32_t>(16 + subs.size()));
    put16(file, 0xF1FA);
    put16(file, kSubChunks);
    file.resize(file.size() + 8, 0);
    file.insert(file.end(), subs.begin(), subs.end());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                 static_cast<std::streamsize>(file.size()));
    return path;
}

void playHostileFrame(benchmark::State& state, std::string path) {
    ProgramScreen program(24, 640, 400);
    uint8_t header[128];
    FlicContext flic{};
    if (pwFlicHeader(path.c_str(), header) != PW_OK || pwFlicOpen(path.c_str(), &flic) != PW_OK) {
        state.SkipWithError(("cannot open " + path).c_str());
        return;
    }
    pwFlicSize(header, &app.imageWidth, &app.imageHeight);
    ResizeBuffer();
    if (app.buffer < 0) {
        state.SkipWithError("no buffer of 16384 x 16384");
        pwFlicClose(&flic);
        return;
    }
    pwFlicPlayFrames(&flic, 1, PW_NO_DELAY);  // makes the own values
    for (auto _ : state) {
        pwFlicSkip(&flic, -1);
        benchmark::DoNotOptimize(pwFlicPlayFrames(&flic, 1, PW_NO_DELAY));
    }
    pwFlicClose(&flic);
}

}  // namespace

void registerHostileFlicBenchmarks(const Workloads& w) {
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"65535-blacks", Kind::Blacks},
                 {"65535-palettes", Kind::Palettes},
                 {"blacks-between-deltas", Kind::BlacksBetweenDeltas},
                 {"blacks-between-last-pixels", Kind::BlacksBetweenLastPixels}};
    for (const auto& c : cases) {
        const std::string path = writeFlic(w.scratch + "/hostile-" + c.name + ".flc", c.kind);
        benchmark::RegisterBenchmark((std::string("hostile/flic-16384/") + c.name).c_str(), playHostileFrame, path)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace pwbench
