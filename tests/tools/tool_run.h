// SPDX-License-Identifier: MIT
// Runs pwtool as users run it: from a shell, on a pipe, or on a terminal.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pwtest {

struct ToolRun {
    int status;  // the exit status; -1 for a death by signal
    std::string out, err;
};

std::string shellQuoted(const std::string& s);
// pwtool with these arguments, its standard error kept apart from its output; redirect
// (such as "< file") follows the command, before runs before it (such as "ulimit -f 4;").
ToolRun pwtool(const std::vector<std::string>& args, const std::filesystem::path& scratch,
               const std::string& redirect = "", const std::string& before = "");
// A shell command line; its standard error lands in scratch.
ToolRun runShell(const std::string& line, const std::filesystem::path& scratch);

// pwtool with standard output and standard error on a new terminal, whose text comes
// back in out; false when no terminal can be had here.
bool pwtoolOnTerminal(const std::vector<std::string>& args, ToolRun& run);

std::string corpus(const std::string& rel);

}  // namespace pwtest
