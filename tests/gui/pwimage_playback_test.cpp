// SPDX-License-Identifier: MIT
// pwimage playing a.fli by its timer, as a user runs it: the program sleeps between
// frames, and the close button, Ctrl+Q, q's menu kin and the menu's Quit all end it
// while it plays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/headless_env.h"
#include "x_session.h"

namespace {

// User and system CPU time of a process so far, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The fields after the command name, which is in parentheses and may hold spaces.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    for (int i = 3; i < 14 && rest >> field; ++i) {
    }
    unsigned long user = 0, system = 0;
    if (!(rest >> user >> system)) return -1;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

class PwimagePlayback : public ::testing::Test {
protected:
    void SetUp() override {
        PW_NEED_X_SERVER();
        PW_NEED_CORPUS();
        startPlaying();
    }
    // pwimage with a.fli, once its title names the first frame, and Space pressed.
    void startPlaying() {
        ASSERT_TRUE(program_.start({guitest::pwimagePath(), pwtest::corpusDir() + "/flic/a.fli"}));
        auto found = guitest::programWindows(10);
        ASSERT_EQ(found.size(), 1u);
        window_ = found[0];
        // The title names the frame once the flic is open.
        ASSERT_TRUE(titleNamesAFrameAfter(0)) << guitest::windowTitle(window_);
        ASSERT_NE(guitest::windowTitle(window_).find("a.fli - frame 1 of "), std::string::npos)
            << guitest::windowTitle(window_);
        guitest::focus(window_);
        guitest::key("space");
    }
    // The frame the title names, 0 for none.
    int titledFrame() {
        const std::string title = guitest::windowTitle(window_);
        const size_t at = title.find("frame ");
        return at == std::string::npos ? 0 : std::atoi(title.c_str() + at + 6);
    }
    // True once the title names a frame other than this one, within 10 s.
    bool titleNamesAFrameAfter(int frame) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const int now = titledFrame();
            if (now != 0 && now != frame) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    guitest::Child program_;
    unsigned long window_ = 0;
};

// a.fli (320x200, 5/70 s a frame) stretched over the 640x480 client area. The bound is
// loose so that a loaded machine does not fail it; the figure printed is the measure.
TEST_F(PwimagePlayback, PlayingSleepsBetweenFrames) {
    ASSERT_TRUE(titleNamesAFrameAfter(1)) << "playing";
    const int firstFrame = titledFrame();
    const double cpuBefore = cpuSeconds(program_.pid());
    const auto start = std::chrono::steady_clock::now();
    // Three seconds of playing on purpose: the program's share of a core over them, and
    // the frames it shows in them, are what this measures.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double cpu = cpuSeconds(program_.pid()) - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int played = titledFrame() - firstFrame;
    ASSERT_GE(cpuBefore, 0);
    std::printf("a.fli at 640x480: %.1f%% of a core over %.2f s, %d frames\n", 100 * cpu / wall, wall, played);
    EXPECT_LT(cpu / wall, 0.25);
    EXPECT_GT(played, 30) << "frames in 3 s";
    guitest::askToClose(window_);
    EXPECT_EQ(program_.waitForExit(10), std::optional<int>(0));
}

TEST_F(PwimagePlayback, TheCloseButtonCtrlQAndTheQuitItemEndTheProgramWhileItPlays) {
    // Each case in a program of its own: the one SetUp started, then fresh ones.
    const char* const ways[] = {"close", "ctrl+q", "alt+q"};
    for (const char* way : ways) {
        if (!program_.running()) startPlaying();
        if (HasFatalFailure()) return;
        EXPECT_TRUE(titleNamesAFrameAfter(titledFrame())) << way << ": playing";
        if (std::string(way) == "close") {
            guitest::askToClose(window_);
        } else {
            guitest::focus(window_);
            guitest::key(way);
        }
        EXPECT_EQ(program_.waitForExit(5), std::optional<int>(0)) << way;
    }
}

}  // namespace
