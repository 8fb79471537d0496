// SPDX-License-Identifier: MIT
// The BMP and PCX pictures: the whole Open as the window does it, the display alone,
// and the writers (PNG: in the picture's own colours).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/bmp/bmp_true_color.h"
#include "kit/core/exact_pixels.h"
#include "kit/pcx/pcx_encode.h"
#include "plain_save.h"
#include "program_screen.h"
#include "registry.h"

namespace pwbench {

namespace {

struct PictureFile {
    std::string name;
    std::string path;
    bool pcx;
};

std::vector<PictureFile> pictureFiles(const Workloads& w) {
    return {{"bmp8-photo", w.bmp8Photo, false}, {"bmp8-flat", w.bmp8Flat, false},
            {"bmp4-photo", w.bmp4, false},      {"bmp1-photo", w.bmp1, false},
            {"pcx-photo", w.pcxPhoto, true},    {"pcx-flat", w.pcxFlat, true},
            {"bmp-rle8-photo", w.bmpRle8Photo, false}, {"bmp24-photo", w.bmp24Photo, false}};
}

UINT openCommand(const PictureFile& file) { return file.pcx ? kCmdPcxOpen : kCmdBmpOpen; }

// Opens the file through the menu; false (and the benchmark skipped) unless the
// program took it and showed it whole.
bool openedWhole(benchmark::State& state, ProgramScreen& program, const PictureFile& file) {
    const size_t boxes = program.screen().messageBoxes.size();
    program.command(openCommand(file), file.path);
    if (program.screen().messageBoxes.size() != boxes || app.imageWidth != kWidth || app.imageHeight != kHeight) {
        state.SkipWithError(("the program did not show " + file.path).c_str());
        return false;
    }
    return true;
}

void wholeOpen(benchmark::State& state, PictureFile file, int depth) {
    ProgramScreen program(depth, kWidth, kHeight);
    if (!openedWhole(state, program, file)) return;
    for (auto _ : state) program.command(openCommand(file), file.path);
}

// The decode alone, into a buffer of the picture's size, the palette left alone.
void displayOnly(benchmark::State& state, PictureFile file) {
    ProgramScreen program(24, kWidth, kHeight);
    if (!openedWhole(state, program, file)) return;
    const char* path = file.path.c_str();
    for (auto _ : state) {
        int16_t result = file.pcx ? pwShowPcx(path, PW_KEEP_PALETTE) : pwShowBmp(path, PW_KEEP_PALETTE);
        benchmark::DoNotOptimize(result);
    }
}

// A true-colour file decoded at full colour, without the fitting: what a decoder that
// leaves the picture in true colour does.
void fullColorDecode(benchmark::State& state, PictureFile file) {
    ProgramScreen program(24, kWidth, kHeight);
    FullColorPicture full;
    for (auto _ : state) {
        const int16_t result = decodeBmpFullColor(file.path.c_str(), full);
        if (result != PW_OK) {
            state.SkipWithError(("cannot decode " + file.path).c_str());
            break;
        }
        benchmark::DoNotOptimize(full.rowFromBottom(0));
    }
}

// A writer, on the picture the Open left in the buffer.
void make(benchmark::State& state, PictureFile opened, int colors, std::string target) {
    ProgramScreen program(24, kWidth, kHeight);
    if (!openedWhole(state, program, opened)) return;
    const char* path = target.c_str();
    for (auto _ : state) {
        int16_t result = colors == 0 ? pwMakePcx(0, kWidth - 1, 0, kHeight - 1, path)
                                     : pwMakeBmp(0, kWidth - 1, 0, kHeight - 1, static_cast<int16_t>(colors), path);
        if (result != PW_OK) {
            state.SkipWithError(("cannot write " + target).c_str());
            break;
        }
    }
}

// What the system alone takes to hand over a file's bytes: open, reads of 64 KiB into
// one block, close. No decoder that reads the file can be faster.
void readFloor(benchmark::State& state, PictureFile file) {
    std::vector<uint8_t> into(2 * kWidth * kHeight + 65536);
    for (auto _ : state) {
        const int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
        size_t got = 0;
        for (ssize_t n; fd >= 0 && got + 65536 <= into.size() && (n = read(fd, into.data() + got, 65536)) > 0;)
            got += static_cast<size_t>(n);
        if (fd < 0 || got == 0 || close(fd) != 0) {
            state.SkipWithError(("cannot read " + file.path).c_str());
            break;
        }
        benchmark::DoNotOptimize(got);
    }
}

// The PNG writer on the picture in its own colours: the file shown again with its own
// indices, then written; the file's size goes beside the time (file_bytes).
void makePng(benchmark::State& state, PictureFile opened, std::string target) {
    ProgramScreen program(24, kWidth, kHeight);
    if (!openedWhole(state, program, opened)) return;
    PwColorTable table;
    if (pwShowBmp(opened.path.c_str(), PW_NO_REDUCTION) != PW_OK || pwShownColors(&table) != PW_OK) {
        state.SkipWithError(("cannot show " + opened.path + " in its own colours").c_str());
        return;
    }
    for (auto _ : state) {
        if (pwMakePng(0, kWidth - 1, 0, kHeight - 1, &table, target.c_str()) != PW_OK) {
            state.SkipWithError(("cannot write " + target).c_str());
            return;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(fileBytes(target).size());
}

// The bytes a writer gives for the picture, written once to target; empty (and the
// benchmark skipped) if it could not.
std::vector<uint8_t> writtenBytes(benchmark::State& state, const PictureFile& opened, int colors,
                                  const std::string& target) {
    ProgramScreen program(24, kWidth, kHeight);
    if (!openedWhole(state, program, opened)) return {};
    const int16_t made = colors == 0 ? pwMakePcx(0, kWidth - 1, 0, kHeight - 1, target.c_str())
                                     : pwMakeBmp(0, kWidth - 1, 0, kHeight - 1, static_cast<int16_t>(colors),
                                                 target.c_str());
    if (made != PW_OK) {
        state.SkipWithError(("cannot write " + target).c_str());
        return {};
    }
    return fileBytes(target);
}

// What the system alone takes to save the bytes that a writer gives, in the same way
// (saveBytesPlainly: a new file beside the target, writes of 64 KiB, close, rename over
// the target), or what the kit's safe save takes for them (saveBytesSafely).
void savedBy(benchmark::State& state, SaveBytes save, PictureFile opened, int colors, std::string target) {
    const std::vector<uint8_t> bytes = writtenBytes(state, opened, colors, target);
    if (bytes.empty()) return;
    for (auto _ : state)
        if (!save(bytes, target)) {
            state.SkipWithError(("cannot write " + target).c_str());
            break;
        }
}

// The PCX run-length encoder alone, over the rows the Open left in the buffer.
void encodePcxRows(benchmark::State& state, PictureFile opened) {
    ProgramScreen program(24, kWidth, kHeight);
    if (!openedWhole(state, program, opened)) return;
    std::vector<uint8_t> out(2 * kWidth + 16);
    for (auto _ : state)
        for (int32_t y = 0; y < kHeight; ++y) benchmark::DoNotOptimize(encodePcxLine(pwBufferRow(y), kWidth, out.data()));
}

}  // namespace

void registerPictureBenchmarks(const Workloads& w) {
    const auto files = pictureFiles(w);
    for (const PictureFile& file : files)
        for (int depth : {24, 8})
            benchmark::RegisterBenchmark(("open/" + file.name + "/depth" + std::to_string(depth)).c_str(), wholeOpen,
                                         file, depth)
                ->Unit(benchmark::kMicrosecond);
    for (const PictureFile& file : files) {
        benchmark::RegisterBenchmark(("display/" + file.name).c_str(), displayOnly, file)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("floor/read/" + file.name).c_str(), readFloor, file)
            ->Unit(benchmark::kMicrosecond);
    }
    struct Writer {
        const char* name;
        int picture;  // which of the files is opened first
        int colors;   // 0: PCX
        const char* file;
    };
    for (const Writer& writer : {Writer{"make/bmp256-photo", 0, 256, "out256.bmp"},
                                 Writer{"make/bmp256-flat", 1, 256, "outflat256.bmp"},
                                 Writer{"make/bmp16-photo", 2, 16, "out16.bmp"},
                                 Writer{"make/bmp2-photo", 3, 2, "out2.bmp"},
                                 Writer{"make/pcx-photo", 4, 0, "out.pcx"},
                                 Writer{"make/pcx-flat", 5, 0, "outflat.pcx"}}) {
        const PictureFile& opened = files[static_cast<size_t>(writer.picture)];
        const std::string target = w.scratch + "/" + writer.file;
        benchmark::RegisterBenchmark(writer.name, make, opened, writer.colors, target)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("floor/save/" + std::string(writer.name).substr(5)).c_str(), savedBy,
                                     saveBytesPlainly, opened, writer.colors, target + ".plain")
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("floor/safe-save/" + std::string(writer.name).substr(5)).c_str(), savedBy,
                                     saveBytesSafely, opened, writer.colors, target + ".safe")
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("encode/pcx-photo", encodePcxRows, files[4])->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("decode/bmp24-photo", fullColorDecode, files.back())->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("make/png/photo", makePng, files[0], w.scratch + "/out.png")->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("make/png/flat", makePng, files[1], w.scratch + "/outflat.png")
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace pwbench
