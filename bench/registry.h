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

}  // namespace pwbench
