// SPDX-License-Identifier: MIT
// The workload files as the core's rows see them: names and paths only, so that
// core_api_benchmarks.cpp needs neither the kit's header nor workloads.h (the kit's
// header and the core's both define PW_OK and cannot meet in one file).
#pragma once

#include <string>
#include <vector>

namespace pwbench {

struct CoreApiFile {
    std::string name;  // the workload's name, as the kit's rows spell it ("bmp8-photo")
    std::string path;
};

struct CoreApiFiles {
    std::vector<CoreApiFile> pictures;  // the BMP and PCX pictures, the kit's order
    std::vector<CoreApiFile> flics;     // a.fli and 2422.flc; empty when the corpus is missing
    std::string photoBmp;               // the 8-bit photo: every thread's file in pw/threads
    std::string trueColorBmp;           // the 24-bit photo: pw/quantize's input
};

// The core's rows: pw/decode, pw/decode-path, pw/encode, pw/quantize and pw/threads.
void registerCoreApiBenchmarks(const CoreApiFiles& files);

}  // namespace pwbench
