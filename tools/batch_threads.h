// SPDX-License-Identifier: MIT
// The share of a batch done on threads of this process, through the core's C interface
// alone (no kit, app or platform), so that it builds and runs on its own as well.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "options.h"

// One input of a batch and what became of it.
struct BatchJob {
    std::string input, output;
    std::string messages;  // what its conversion told, whole
    pid_t pid = -1;        // the child converting it, under --fit or --colors or for "-"
    int pipe = -1;         // the child's standard error
    int status = -1;       // the conversion's exit status; -1 while it runs or never ran
    bool done = false;
};

// Converts every job not done yet, and not "-", on workers threads (the calling one among
// them), each exactly as `convert IN OUT` with o's options writes it. Nothing is done
// with --fit or --colors, which only the program writes, nor with "-", which stays the
// child's to read.
void convertOnThreads(const Options& o, OutputFormat format, unsigned workers, std::vector<BatchJob>& jobs);
