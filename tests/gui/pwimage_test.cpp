// SPDX-License-Identifier: MIT
// The real pwimage in a private X server: its window, its white client area below the
// menu bar, resizing, and the three ways a user ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "x_session.h"

namespace {

using guitest::Image;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr char kCaption[] = "Image File Demo";

// The label columns of the menu bar's text, as [first, last] runs, left to right.
std::vector<std::pair<int, int>> menuLabels(const Image& shot, int barHeight) {
    auto dark = [&](int x) {
        for (int y = 2; y < barHeight - 2; ++y) {
            uint32_t v = shot.at(x, y);
            if (((v >> 16) & 0xFF) < 100 && ((v >> 8) & 0xFF) < 100 && (v & 0xFF) < 100) return true;
        }
        return false;
    };
    std::vector<std::pair<int, int>> runs;
    int gap = 99;
    for (int x = 2; x < shot.width - 2; ++x) {
        if (!dark(x)) {
            ++gap;
            continue;
        }
        if (gap >= 6 || runs.empty())
            runs.push_back({x, x});
        else
            runs.back().second = x;
        gap = 0;
    }
    return runs;
}

class PwimageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        PW_NEED_X_SERVER();
        ASSERT_TRUE(program_.start({guitest::pwimagePath()}));
        auto found = guitest::windowsNamed(kCaption, 10);
        ASSERT_EQ(found.size(), 1u) << "no single window captioned \"" << kCaption << "\"";
        window_ = found[0];
    }

    // Screenshots until one passes the check, for at most a few seconds; gives the last.
    Image shotWhere(const std::function<bool(const Image&)>& check) {
        Image last;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        do {
            if (auto shot = guitest::screenshot(window_)) {
                last = *shot;
                if (check(last)) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return last;
    }

    static bool whiteBelowBar(const Image& shot) {
        int top = guitest::whiteFromRow(shot);
        return top >= 15 && top <= 40;
    }
    // A screenshot once the window shows its white client area below the menu bar.
    Image shown() { return shotWhere(whiteBelowBar); }
    // The same, once the window has the given size.
    Image settledShot(int width, int height) {
        return shotWhere([&](const Image& shot) {
            return shot.width == width && shot.height == height && whiteBelowBar(shot);
        });
    }

    guitest::Child program_;
    unsigned long window_ = 0;
};

TEST_F(PwimageWindow, ShowsTheMenuBarAboveAWhiteClientArea) {
    Image shot = shown();
    int top = guitest::whiteFromRow(shot);
    ASSERT_GE(top, 15) << "the menu bar is missing or too thin";
    ASSERT_LE(top, 40) << "the client area does not begin right below the menu bar";
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height - top, 480) << "the client area has the first size the window asked for";
    // The bar itself is not white and shows the four labels on the bar.
    EXPECT_FALSE(shot.uniform(0, top / 2, shot.width, top / 2 + 1, kWhite));
    EXPECT_EQ(menuLabels(shot, top).size(), 4u) << "BMP, PCX, FLI/FLC and Quit";
}

TEST_F(PwimageWindow, WhiteAreaFollowsTheWindowSize) {
    Image first = shown();
    int barHeight = guitest::whiteFromRow(first);
    ASSERT_GT(barHeight, 0);
    for (auto [w, h] : {std::pair{800, 600}, std::pair{300, 200}, std::pair{1000, 700}}) {
        guitest::shell("xdotool windowsize " + std::to_string(window_) + " " + std::to_string(w) +
                       " " + std::to_string(h));
        Image shot = settledShot(w, h);
        EXPECT_EQ(shot.width, w);
        EXPECT_EQ(shot.height, h);
        EXPECT_EQ(guitest::whiteFromRow(shot), barHeight) << w << "x" << h;
        int xw = 0, xh = 0;
        ASSERT_TRUE(guitest::windowSize(window_, xw, xh));
        EXPECT_EQ(xw, w);
        EXPECT_EQ(xh, h);
    }
}

TEST_F(PwimageWindow, AltQQuitsWithStatusZero) {
    shown();
    guitest::focus(window_);
    guitest::key("alt+q");
    EXPECT_EQ(program_.waitForExit(10), std::optional<int>(0));
}

TEST_F(PwimageWindow, ClickOnQuitEndsWithStatusZero) {
    Image shot = shown();
    int barHeight = guitest::whiteFromRow(shot);
    auto labels = menuLabels(shot, barHeight);
    ASSERT_EQ(labels.size(), 4u);
    int x = (labels[3].first + labels[3].second) / 2;
    guitest::shell("xdotool mousemove --window " + std::to_string(window_) + " " +
                   std::to_string(x) + " " + std::to_string(barHeight / 2) + " click 1");
    EXPECT_EQ(program_.waitForExit(10), std::optional<int>(0));
}

TEST_F(PwimageWindow, WindowManagerCloseEndsWithStatusZero) {
    shown();
    guitest::askToClose(window_);
    EXPECT_EQ(program_.waitForExit(10), std::optional<int>(0));
}

// FLTK closes a window on Escape unless told otherwise; in this program Escape is the
// key that ends Play, and must leave the window open.
TEST_F(PwimageWindow, EscapeLeavesTheWindowOpen) {
    shown();
    guitest::focus(window_);
    guitest::key("Escape");
    // The program takes its events in order: once it has drawn the size asked after
    // the key, it has taken the key too.
    guitest::shell("xdotool windowsize " + std::to_string(window_) + " 500 400");
    Image shot = settledShot(500, 400);
    EXPECT_EQ(shot.width, 500) << "the window went with Escape";
    EXPECT_TRUE(program_.running());
    EXPECT_EQ(guitest::windowsNamed(kCaption, 0).size(), 1u);
    guitest::focus(window_);
    guitest::key("alt+q");
    EXPECT_EQ(program_.waitForExit(10), std::optional<int>(0));
}

// As pwtool has them: --help and --version print to standard output and end with 0, an
// option the program does not know ends with 2 after the usage. No window is needed.
TEST(PwimageCommandLine, HelpVersionAndAnUnknownOptionEndAtOnce) {
    struct Case {
        const char* arguments;
        const char* begins;
        int status;
    };
    const Case cases[] = {{"--version", "pwimage " PW_PROJECT_VERSION "\n", 0},
                          {"--help", "usage:\n  pwimage [FILE...]\n", 0},
                          {"-h", "usage:\n", 0},
                          {"a.bmp --fullscreen", "pwimage: unknown option --fullscreen\nusage:\n", 2}};
    for (const Case& c : cases) {
        const std::string out = guitest::shell("env -u DISPLAY " + guitest::pwimagePath() + " " + c.arguments +
                                               " 2>&1; echo \"status $?\"");
        EXPECT_EQ(out.rfind(c.begins, 0), 0u) << out;
        EXPECT_NE(out.find("\nstatus " + std::to_string(c.status) + "\n"), std::string::npos) << out;
    }
}

// Without a display the program says why in one line and ends.
TEST(PwimageWithoutDisplay, SaysWhyInOneLine) {
    struct Case {
        const char* environment;
        const char* reason;
    };
    const Case cases[] = {{"env -u DISPLAY", "DISPLAY is not set"},
                          {"env DISPLAY=:7391", "cannot open the display \":7391\""}};
    for (const Case& c : cases) {
        std::string out = guitest::shell(std::string(c.environment) + " " + guitest::pwimagePath() +
                                         " 2>&1; echo \"status $?\"");
        EXPECT_NE(out.find(c.reason), std::string::npos) << out;
        EXPECT_NE(out.find("\nstatus 1\n"), std::string::npos) << out;
        EXPECT_EQ(out.rfind("pwimage: ", 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    }
}

}  // namespace
