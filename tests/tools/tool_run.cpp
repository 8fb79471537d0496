// SPDX-License-Identifier: MIT
#include "tool_run.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/headless_env.h"

namespace pwtest {

namespace {

int exitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

std::string readAll(FILE* from) {
    std::string text;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), from)) > 0) text.append(buf.data(), n);
    return text;
}

}  // namespace

std::string shellQuoted(const std::string& s) {
    // Within single quotes the shell takes every character as it is except the quote itself, so
    // that one closes the string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'. An
    // empty string becomes '', which still counts as an argument.
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

ToolRun runShell(const std::string& line, const std::filesystem::path& scratch) {
    const std::string errFile = (scratch / "stderr.txt").string();
    // The braces send the standard error of every command in line to the file; without them the
    // redirection would bind to the last one only.
    FILE* p = popen(("{ " + line + "; } 2>" + shellQuoted(errFile)).c_str(), "r");
    ToolRun r;
    r.out = readAll(p);
    // The pipe is drained before this wait, as a child blocked on a full pipe would not exit, and
    // the error file is read after it, when it is complete.
    r.status = exitStatus(pclose(p));
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
}

ToolRun pwtool(const std::vector<std::string>& args, const std::filesystem::path& scratch,
               const std::string& redirect, const std::string& before) {
    // before and redirect go in unquoted so that the shell acts on them; the arguments are quoted
    // and reach the tool unchanged.
    std::string cmd = before + " " + shellQuoted(PW_TOOL);
    for (const auto& a : args) cmd.append(1, ' ').append(shellQuoted(a));  // GCC 12 -O3: false -Wrestrict on " " + s
    return runShell(cmd + " " + redirect, scratch);
}

bool pwtoolOnTerminal(const std::vector<std::string>& args, ToolRun& run) {
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
    std::vector<char*> argv = {const_cast<char*>(PW_TOOL)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        setsid();
        int none = open("/dev/null", O_RDONLY);
        dup2(none, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(master);
        execv(PW_TOOL, argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit(127);
    }
    // While the parent held this end open, the read loop below would not end after the child's
    // exit.
    close(slave);
    // The terminal's text until the last writer closed it (EIO then).
    run.out.clear();
    char buf[4096];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0) run.out.append(buf, static_cast<size_t>(n));
    close(master);
    int raw = 0;
    waitpid(child, &raw, 0);
    run.status = exitStatus(raw);
    return true;
}

std::string corpus(const std::string& rel) { return corpusDir() + "/" + rel; }

}  // namespace pwtest
