// SPDX-License-Identifier: MIT
// pwimage's command line.
#pragma once

#include <string>
#include <vector>

struct ProgramArguments {
    enum class Action { Run, Help, Version, Fail } action = Action::Run;
    bool headless = false;            // the in-memory screen instead of a window
    std::vector<std::string> files;   // as given, in order
    std::string error;                // why the line was refused (Fail)
};

ProgramArguments parseArguments(int argc, char** argv);

extern const char* const kProgramUsage;
extern const char* const kProgramVersion;
