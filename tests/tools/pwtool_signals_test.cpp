// SPDX-License-Identifier: MIT
// A signal that ends pwtool while it writes to standard output leaves nothing in
// $TMPDIR: what the core writes goes to the stream with no temporary file, and the
// window's Make (--fit), which writes a file, has its folder removed by the handler.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "support/bmp_fixture.h"
#include "support/headless_env.h"

namespace {

namespace fs = std::filesystem;

struct Ended {
    bool bySignal;
    int signal;  // the signal, or the exit status
    std::vector<std::string> leftInTmp;
};

std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) names.push_back(e.path().string());
    return names;
}

// Runs pwtool with args and TMPDIR set to tmpdir, standard input the file stdinFrom
// (when given) and standard output a pipe that is not read; once the first bytes of the
// output are in the pipe (which is full long before the whole output is), sends the
// signal.
Ended signalledMidWrite(const std::vector<std::string>& args, const char* stdinFrom, const fs::path& tmpdir,
                        int signal) {
    int out[2];
    if (pipe(out) != 0) return {false, -1, {"no pipe"}};
    std::vector<char*> argv = {const_cast<char*>(PW_TOOL)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        setenv("TMPDIR", tmpdir.c_str(), 1);
        if (stdinFrom) dup2(open(stdinFrom, O_RDONLY), STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // The test's own blocked or ignored signals are not the tool's.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int s : {SIGHUP, SIGINT, SIGTERM}) std::signal(s, SIG_DFL);
        execv(PW_TOOL, argv.data());
        _exit(127);
    }
    close(out[1]);
    pollfd ready{out[0], POLLIN, 0};
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
    kill(child, signal);
    int raw = 0;
    waitpid(child, &raw, 0);
    close(out[0]);
    Ended ended{WIFSIGNALED(raw), WIFSIGNALED(raw) ? WTERMSIG(raw) : WEXITSTATUS(raw), entriesOf(tmpdir)};
    return ended;
}

TEST(PwtoolSignals, EndingSignalsDuringAWriteToStandardOutputLeaveNothingInTmpdir) {
    pwtest::TempFolder tmp;
    // Far larger as BMP or PCX than a pipe holds, so the write is under way when the
    // signal comes.
    pwtest::BmpFixture bmp;
    bmp.width = 1000;
    bmp.height = 600;
    bmp.colors = pwtest::distinctColors(16);
    bmp.pixels = pwtest::indices(bmp.width, bmp.height, [](int x, int y) { return (x / 7 + y / 5) % 16; });
    const std::string in = tmp.file("big.bmp");
    pwtest::writeBytes(in, bmp.bytes());
    const struct {
        const char* way;
        std::vector<std::string> args;
        const char* stdinFrom;
    } ways[] = {
        {"the core's writer", {"convert", in, "-", "--format", "bmp"}, nullptr},
        {"the core's writer, from standard input", {"convert", "-", "-", "--format", "pcx"}, in.c_str()},
        {"the window's Make", {"convert", in, "-", "--format", "bmp", "--fit"}, nullptr},
        {"the window's Make, from standard input", {"convert", "-", "-", "--format", "pcx", "--colors", "16"},
         in.c_str()},
    };
    int trial = 0;
    for (const auto& w : ways) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(w.way) + ", " + strsignal(signal));
            const fs::path tmpdir = tmp.path() / ("tmpdir" + std::to_string(trial++));
            fs::create_directory(tmpdir);
            const Ended ended = signalledMidWrite(w.args, w.stdinFrom, tmpdir, signal);
            EXPECT_TRUE(ended.bySignal) << "ended with status " << ended.signal;
            EXPECT_EQ(ended.signal, signal);
            EXPECT_EQ(ended.leftInTmp, std::vector<std::string>{});
        }
    }
}

}  // namespace
