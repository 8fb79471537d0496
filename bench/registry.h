// What each group of benchmarks registers, given the run's workload files.
#pragma once

#include "workloads.h"

namespace pwbench {

void registerFloorBenchmarks();
void registerPictureBenchmarks(const Workloads& workloads);
void registerCoreBenchmarks(const Workloads& workloads);
void registerFlicBenchmarks(const Workloads& workloads);
void registerFlicWriterBenchmarks(const Workloads& workloads);
void registerQuantizeBenchmarks(const Workloads& workloads);
void registerHostileFlicBenchmarks(const Workloads& workloads);
// Rows that run pwtool, or pwbench itself (self), as a child process.
void registerToolBenchmarks(const Workloads& workloads);
void registerScaleBenchmarks(const Workloads& workloads, const char* self);
// pwbench --scale-child WHAT FILE TARGET: one Open or Make, timed and measured;
// pwbench --scale-child run PROGRAM ARGS...: a program timed and measured.
int scaleChild(int argc, char** argv);

}  // namespace pwbench
