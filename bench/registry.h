// SPDX-License-Identifier: MIT
// What each group of benchmarks registers, given the run's workload files.
#pragma once

#include "core_api_files.h"
#include "workloads.h"

namespace pwbench {

void registerFloorBenchmarks();
void registerPictureBenchmarks(const Workloads& workloads);
void registerCoreBenchmarks(const Workloads& workloads);
// The core's C interface on the same files (core_api_benchmarks.cpp, which sees only
// their names and paths).
inline CoreApiFiles coreApiFiles(const Workloads& w) {
    CoreApiFiles files;
    files.pictures = {{"bmp8-photo", w.bmp8Photo},         {"bmp8-flat", w.bmp8Flat},
                      {"bmp4-photo", w.bmp4},              {"bmp1-photo", w.bmp1},
                      {"pcx-photo", w.pcxPhoto},           {"pcx-flat", w.pcxFlat},
                      {"bmp-rle8-photo", w.bmpRle8Photo},  {"bmp24-photo", w.bmp24Photo}};
    if (!w.aFli.empty()) files.flics.push_back({"a.fli", w.aFli});
    if (!w.flc2422.empty()) files.flics.push_back({"2422.flc", w.flc2422});
    files.photoBmp = w.bmp8Photo;
    files.trueColorBmp = w.bmp24Photo;
    return files;
}
// The PNG writer's default and --optimize files of the size-judged pictures.
void registerPngSizeBenchmarks(const CoreApiFiles& files);
void registerFlicBenchmarks(const Workloads& workloads);
void registerFlicWriterBenchmarks(const Workloads& workloads);
// pwtool flic run whole on three sets of frames, with the size of the flic it writes.
void registerFlicSizeBenchmarks(const Workloads& workloads);
// The window's steps through a flic, back and forward.
void registerPlaybackBenchmarks(const Workloads& workloads);
void registerQuantizeBenchmarks(const Workloads& workloads);
void registerHostileFlicBenchmarks(const Workloads& workloads);
// Rows that run pwtool, or pwbench itself (self), as a child process.
void registerToolBenchmarks(const Workloads& workloads);
// The noisy flic to GIF by pwtool, on its default threads and on one.
void registerNoisyGifBenchmarks(const Workloads& workloads);
void registerScaleBenchmarks(const Workloads& workloads, const char* self);
// pwbench --scale-child WHAT FILE TARGET: one Open or Make, timed and measured;
// pwbench --scale-child run PROGRAM ARGS...: a program timed and measured.
int scaleChild(int argc, char** argv);

}  // namespace pwbench
