// SPDX-License-Identifier: MIT
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

// Spawns a program with its standard output on a pipe, reads that pipe to its end, then reaps the
// child for its status and resource usage. The process's own memory figures come from /proc/self
// instead, so they need Linux.
extern char** environ;

namespace pwbench {

namespace {

double statusField(const char* name) {
    std::ifstream in("/proc/self/status");
    const std::string wanted = std::string(name) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, wanted.size(), wanted) == 0) return std::stod(line.substr(wanted.size())) * 1024;
    return 0;
}

std::string drain(int fd) {
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(n));
    return text;
}

}  // namespace

ChildRun runChild(const std::vector<std::string>& argv) {
    ChildRun run;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int out[2];
    // Both ends close on exec; the dup2 onto descriptor 1 is what the child keeps.
    if (pipe2(out, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds this write end, drain would never see end of file.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    // Read before waiting: a child that fills the pipe blocks until someone reads it.
    run.output = drain(out[0]);
    close(out[0]);
    int status = 0;
    rusage usage{};
    const pid_t waited = wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
    // A child killed by a signal fails WIFEXITED, so ok stays false though its time and peak are
    // filled in.
    run.ok = waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double residentBytes() { return statusField("VmRSS"); }
double peakResidentBytes() { return statusField("VmHWM"); }

void resetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

}  // namespace pwbench
