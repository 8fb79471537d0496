// SPDX-License-Identifier: MIT
// Runs a program as a child process and measures it as a user waits for it: the wall
// time from start to exit and the most memory it held (its peak resident size).
#pragma once

#include <string>
#include <vector>

namespace pwbench {

struct ChildRun {
    bool ok = false;        // started and exited with status 0
    double seconds = 0;     // from the start to the exit
    double peakBytes = 0;   // the child's peak resident size
    std::string output;     // what it wrote on standard output
};

ChildRun runChild(const std::vector<std::string>& argv);

// This process's own resident size and peak (VmRSS, VmHWM), in bytes; and a reset of the
// peak to the resident size now, so that the peak of what follows can be told.
double residentBytes();
double peakResidentBytes();
void resetPeakResident();

}  // namespace pwbench
