// SPDX-License-Identifier: MIT
// pwbench: the timings of what users wait for. Run by scripts/bench, never by the tests.
// The workload files go into $PW_BENCH_DIR when it is set (and stay there, for the
// peers to read), otherwise into a scratch folder that is removed at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "registry.h"

namespace {

std::string scratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pwbench-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) return {};
    return name.data();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--scale-child") return pwbench::scaleChild(argc, argv);
    const char* given = std::getenv("PW_BENCH_DIR");
    const bool keep = given && *given;
    const std::string folder = keep ? std::string(given) : scratchFolder();
    if (folder.empty()) {
        std::cerr << "pwbench: cannot make a scratch folder\n";
        return 1;
    }
    pwbench::Workloads workloads = pwbench::writeWorkloads(folder);
    if (workloads.aFli.empty() || workloads.flc2422.empty())
        std::cerr << "pwbench: the shared corpus's flics are missing; the flic benchmarks are skipped\n";

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    pwbench::registerFloorBenchmarks();
    pwbench::registerPictureBenchmarks(workloads);
    pwbench::registerCoreBenchmarks(workloads);
    pwbench::registerCoreApiBenchmarks(pwbench::coreApiFiles(workloads));
    pwbench::registerPngSizeBenchmarks(pwbench::coreApiFiles(workloads));
    pwbench::registerFlicBenchmarks(workloads);
    pwbench::registerFlicWriterBenchmarks(workloads);
    pwbench::registerFlicSizeBenchmarks(workloads);
    pwbench::registerPlaybackBenchmarks(workloads);
    pwbench::registerQuantizeBenchmarks(workloads);
    pwbench::registerHostileFlicBenchmarks(workloads);
    pwbench::registerToolBenchmarks(workloads);
    pwbench::registerNoisyGifBenchmarks(workloads);
    pwbench::registerScaleBenchmarks(workloads, argv[0]);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!keep) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    return 0;
}
