// SPDX-License-Identifier: MIT
// Each input is a `convert IN OUT` of its own: first through the core on a thread of
// this process (the single form's own code, its messages gathered: batch_threads.h),
// and under --fit or --colors (the program's) or for "-", in a child process of this
// same program, whose messages come back through a pipe. The single-file form stays the one definition of
// what a conversion writes, so a batch gives the very bytes one-at-a-time conversions
// give, whatever the workers. Each input's messages are told whole, in the inputs' order.
#include "batch_convert.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "batch_threads.h"
#include "report.h"
#include "workers.h"

extern char** environ;

namespace {

using Job = BatchJob;

std::string stemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// The options of the single form that shape what a conversion writes, as given.
std::vector<std::string> passedOptions(const Options& o) {
    std::vector<std::string> args;
    if (o.fit && !o.colors) args.push_back("--fit");
    if (o.colors) args.insert(args.end(), {"--colors", std::to_string(o.colors)});
    if (o.dither) args.push_back("--dither");
    if (o.frame != 1) args.insert(args.end(), {"--frame", std::to_string(o.frame)});
    if (o.delayGiven) args.insert(args.end(), {"--delay", std::to_string(o.delayMs)});
    if (o.loopGiven) args.insert(args.end(), {"--loop", std::to_string(o.loops)});
    if (o.depth != 24) args.insert(args.end(), {"--depth", std::to_string(o.depth)});
    if (o.quiet) args.push_back("-q");
    if (o.optimize) args.push_back("--optimize");
    return args;
}

bool start(Job& job, const char* self, const std::vector<std::string>& options, const char* format) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    std::vector<std::string> words = {self, "convert", "--format", format};
    words.insert(words.end(), options.begin(), options.end());
    words.insert(words.end(), {"--", job.input, job.output});
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int spawned = posix_spawn(&job.pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        job.messages = "pwtool: " + job.input + ": " + sentence(std::string("cannot be converted: ") +
                                                                std::strerror(spawned)) + "\n";
        return false;
    }
    job.pipe = fds[0];
    return true;
}

// Reads what a child said; at the end of its pipe, waits for it.
void drain(Job& job) {
    char block[4096];
    const ssize_t n = read(job.pipe, block, sizeof block);
    if (n > 0) {
        job.messages.append(block, static_cast<size_t>(n));
        return;
    }
    if (n < 0 && errno == EINTR) return;
    close(job.pipe);
    job.pipe = -1;
    int status = 0;
    while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
    }
    job.status = WIFEXITED(status) ? WEXITSTATUS(status) : kExitFileFailed;
    if (!WIFEXITED(status))
        job.messages += "pwtool: " + job.input + ": the conversion ended by signal " +
                        std::to_string(WTERMSIG(status)) + ".\n";
    job.done = true;
}

// Waits until some running child has said something or ended.
void serviceRunning(std::vector<Job>& jobs) {
    std::vector<pollfd> fds;
    std::vector<size_t> which;
    for (size_t i = 0; i < jobs.size(); ++i)
        if (jobs[i].pipe >= 0) {
            fds.push_back({jobs[i].pipe, POLLIN, 0});
            which.push_back(i);
        }
    if (fds.empty()) return;
    if (poll(fds.data(), fds.size(), -1) < 0) return;
    for (size_t k = 0; k < fds.size(); ++k)
        if (fds[k].revents) drain(jobs[which[k]]);
}

// Names the outputs; two inputs of one name would write one file, and the later fails.
void nameOutputs(std::vector<Job>& jobs, const std::string& dir, const char* extension) {
    std::map<std::string, std::string> taken;
    for (Job& job : jobs) {
        job.output = dir + "/" + stemOf(job.input) + "." + extension;
        const auto [at, fresh] = taken.emplace(job.output, job.input);
        if (fresh) continue;
        job.done = true;
        job.status = kExitFileFailed;
        job.messages = "pwtool: " + job.input + ": " +
                       sentence("not written: " + job.output + " is the output of " + at->second) + "\n";
    }
}

}  // namespace

int convertBatch(const Options& o) {
    if (o.files.empty()) return usageError("convert -o DIR takes one or more inputs");
    struct stat st;
    if (stat(o.outputDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail(o.outputDir, "is not a folder");
    const OutputFormat outputFormat = o.format.value_or(OutputFormat::Png);
    const char* format = nameOf(outputFormat);
    std::vector<Job> jobs(o.files.size());
    for (size_t i = 0; i < jobs.size(); ++i) jobs[i].input = o.files[i];
    nameOutputs(jobs, o.outputDir, format);

    const std::vector<std::string> options = passedOptions(o);
    // The child runs this very program, whatever name or path it was started by.
    const char* self = "/proc/self/exe";
    const unsigned workers = workersFor(o.jobs);
    convertOnThreads(o, outputFormat, workers, jobs);
    size_t next = 0, told = 0;
    unsigned running = 0;
    int status = kExitDone;
    while (told < jobs.size()) {
        while (running < workers && next < jobs.size()) {
            Job& job = jobs[next++];
            if (job.done) continue;
            if (start(job, self, options, format)) {
                ++running;
            } else {
                job.done = true;
                job.status = kExitFileFailed;
            }
        }
        serviceRunning(jobs);
        running = 0;
        for (const Job& job : jobs) running += job.pipe >= 0;
        // Told in the inputs' order, each child's messages whole.
        for (; told < jobs.size() && jobs[told].done; ++told) {
            std::fputs(jobs[told].messages.c_str(), stderr);
            if (jobs[told].status != kExitDone) status = kExitFileFailed;
        }
    }
    return status;
}
