// SPDX-License-Identifier: MIT
// memcpy and memset of the bytes a workload moves: the floor every figure is quoted
// against.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "registry.h"

namespace pwbench {

namespace {

// Source and destination lie in one block, half a page and a line apart: two blocks
// of their own can meet at nearly the same place in a 4 KiB page, which slows some
// machines' block copy several times over and would make the floor meaningless.
void copyBytes(benchmark::State& state, size_t bytes) {
    const size_t apart = ((bytes + 4095) & ~size_t{4095}) + 2048 + 64;
    std::vector<uint8_t> block(apart + bytes, 7);
    uint8_t* from = block.data();
    uint8_t* to = block.data() + apart;
    for (auto _ : state) {
        std::memcpy(to, from, bytes);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
}

void fillBytes(benchmark::State& state, size_t bytes) {
    std::vector<uint8_t> to(bytes);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(to.data(), ++value, bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

void registerFloorBenchmarks() {
    // A 1024x768 picture, a 640x480 buffer, a 320x200 flic frame.
    for (size_t bytes : {size_t{786432}, size_t{307200}, size_t{64000}}) {
        benchmark::RegisterBenchmark(("floor/memcpy/" + std::to_string(bytes)).c_str(), copyBytes, bytes)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("floor/memset/" + std::to_string(bytes)).c_str(), fillBytes, bytes)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace pwbench
