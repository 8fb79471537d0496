// SPDX-License-Identifier: MIT
// The real pwimage in a private X server with files: named on its command line, stepped
// with Page Down, dropped on its window by a drag-and-drop client, and shown in the
// fitted and actual-size views.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "shown_picture.h"
#include "support/headless_env.h"

namespace {

using guitest::Area;
using guitest::Image;

constexpr int kFirstClientHeight = 480;

// pal8.bmp and pal4.bmp: 127x64 each, so their buffers are 128 wide.
constexpr int kWidth = 127, kHeight = 64, kBufferWidth = 128;

class PwimageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        PW_NEED_X_SERVER();
        PW_NEED_CORPUS();
        PW_NEED_PILLOW();
        const std::string folder = pwtest::corpusDir() + "/bmp/g/";
        // Copies without an extension, and with a space in the name: only their content
        // can tell what they are.
        pal8_ = scratch_.file("first picture");
        pal4_ = scratch_.file("second picture");
        std::filesystem::copy_file(folder + "pal8.bmp", pal8_);
        std::filesystem::copy_file(folder + "pal4.bmp", pal4_);
        auto pictures = pwtest::pillowDecode({pal8_, pal4_});
        ASSERT_TRUE(pictures[0].ok && pictures[1].ok);
        pal8Picture_ = pictures[0];
        pal4Picture_ = pictures[1];
    }
    void TearDown() override {
        if (!window_) return;
        guitest::askToClose(window_);
        EXPECT_EQ(program_.waitForExit(10), std::optional<int>(0));
    }

    void start(const std::vector<std::string>& files) {
        std::vector<std::string> argv{guitest::pwimagePath()};
        argv.insert(argv.end(), files.begin(), files.end());
        ASSERT_TRUE(program_.start(argv));
        auto found = guitest::programWindows(10);
        ASSERT_EQ(found.size(), 1u);
        window_ = found[0];
        int width = 0, height = 0;
        // The first client area is 640x480; the rest of the window is its menu bar.
        for (int i = 0; i < 100 && (!guitest::windowSize(window_, width, height) || height <= kFirstClientHeight); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        bar_ = height - kFirstClientHeight;
        ASSERT_GT(bar_, 0);
    }
    void resizeClient(int width, int height) {
        guitest::shell("xdotool windowsize " + std::to_string(window_) + " " + std::to_string(width) + " " +
                       std::to_string(height + bar_));
    }
    void key(const std::string& keys) {
        guitest::focus(window_);
        guitest::key(keys);
    }
    // Screenshots for a few seconds, until the client area's top-left width x height pixels
    // (left of and above any scroll bars, which are the toolkit's) show the picture over
    // the area.
    ::testing::AssertionResult showsInClient(const pwtest::PillowPicture& picture, Area area, int width, int height) {
        ::testing::AssertionResult last = ::testing::AssertionFailure() << "no screenshot of the window";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto shot = guitest::screenshot(window_); shot && shot->width >= width && shot->height >= bar_ + height) {
                Image client;
                client.width = width;
                client.height = bar_ + height;
                for (int y = 0; y < client.height; ++y)
                    for (int x = 0; x < width; ++x) client.pixels.push_back(shot->at(x, y));
                last = guitest::showsPicture(client, bar_, picture, kWidth, area, false);
                if (last) return last;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return last;
    }
    // Screenshots for a few seconds, until one shows the picture over the area.
    ::testing::AssertionResult shows(const pwtest::PillowPicture& picture, int columns, Area area,
                                     bool whiteOutside) {
        ::testing::AssertionResult last = ::testing::AssertionFailure() << "no screenshot of the window";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto shot = guitest::screenshot(window_)) {
                last = guitest::showsPicture(*shot, bar_, picture, columns, area, whiteOutside);
                if (last) return last;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return last;
    }
    // Stretched, as every repaint does it: the whole buffer over the client area. (An
    // Open's own paste stretches the picture alone, so the window is exposed first.)
    ::testing::AssertionResult showsStretched(const pwtest::PillowPicture& picture, int scale) {
        guitest::coverAndUncover(window_);
        return shows(picture, kBufferWidth, {0, 0, kBufferWidth * scale, kHeight * scale}, false);
    }

    pwtest::TempFolder scratch_;
    std::string pal8_, pal4_;
    pwtest::PillowPicture pal8Picture_, pal4Picture_;
    guitest::Child program_;
    unsigned long window_ = 0;
    int bar_ = 0;
};

TEST_F(PwimageFiles, AFileOnTheCommandLineIsShownAndPageDownShowsTheNext) {
    start({pal8_, pal4_});
    resizeClient(kBufferWidth * 5, kHeight * 5);
    EXPECT_TRUE(showsStretched(pal8Picture_, 5));
    key("Next");
    EXPECT_TRUE(showsStretched(pal4Picture_, 5)) << "Page Down";
    key("Prior");
    EXPECT_TRUE(showsStretched(pal8Picture_, 5)) << "Page Up";
}

TEST_F(PwimageFiles, SlashFitsThePictureAndStarShowsItAtItsSize) {
    start({pal8_});
    // A client area that the picture fits four times over in height, with 50 columns
    // of white on either side.
    resizeClient(kWidth * 4 + 100, kHeight * 4);
    key("slash");
    EXPECT_TRUE(shows(pal8Picture_, kWidth, {50, 0, 50 + kWidth * 4, kHeight * 4}, true)) << "fitted";
    key("asterisk");
    EXPECT_TRUE(shows(pal8Picture_, kWidth, {0, 0, kWidth, kHeight}, true)) << "actual size";
    key("asterisk");
    resizeClient(kBufferWidth * 3, kHeight * 3);
    EXPECT_TRUE(showsStretched(pal8Picture_, 3)) << "stretched again";
}

TEST_F(PwimageFiles, PlusZoomsAboutTheCentreAndADragPansTheZoomedPicture) {
    start({pal8_});
    resizeClient(kWidth * 4 + 100, kHeight * 4);  // 608 x 256
    key("asterisk");
    key("plus");
    EXPECT_TRUE(shows(pal8Picture_, kWidth, {177, 64, 177 + kWidth * 2, 64 + kHeight * 2}, true))
        << "twice its size, centred";
    key("plus");
    key("plus");
    // Eight times, about the client's centre: picture point (63.5, 32) stays at (304, 128).
    const int left = 304 - 508, top = 128 - 256;
    // The scroll bars then take 16 pixels at the right and the bottom; the picture stays.
    const int width = 608 - 16, height = 256 - 16;
    EXPECT_TRUE(showsInClient(pal8Picture_, {left, top, left + kWidth * 8, top + kHeight * 8}, width, height)) << "8x";
    const std::string w = std::to_string(window_);
    // The server hands the press, the move and the release to the program in order.
    guitest::shell("xdotool mousemove --window " + w + " 100 " + std::to_string(bar_ + 100) + " mousedown 1");
    guitest::shell("xdotool mousemove --window " + w + " 140 " + std::to_string(bar_ + 116) + " mouseup 1");
    EXPECT_TRUE(showsInClient(pal8Picture_, {left + 40, top + 16, left + 40 + kWidth * 8, top + 16 + kHeight * 8},
                              width, height))
        << "the picture follows the drag";
}

TEST_F(PwimageFiles, AClickOnAScrollBarsArrowMovesTheZoomedPicture) {
    start({pal8_});
    resizeClient(kWidth * 4 + 100, kHeight * 4);  // 608 x 256
    key("asterisk");
    key("plus");
    key("plus");
    key("plus");
    // Eight times about the centre, as above; then the bars take the client area's right
    // and bottom edges, and the picture stays where it was.
    const int t = 16, width = 608 - t, height = 256 - t;
    const int left = 304 - 508, top = 128 - 256;
    const auto showsInClient = [&](int atLeft) {
        return this->showsInClient(pal8Picture_, {atLeft, top, atLeft + kWidth * 8, top + kHeight * 8}, width, height);
    };
    const auto barDrawn = [&] {
        auto shot = guitest::screenshot(window_);
        return shot && shot->height >= bar_ + height + t &&
               !shot->uniform(0, bar_ + height, width, bar_ + height + t, 0xFFFFFF);
    };
    EXPECT_TRUE(showsInClient(left)) << "8x, with the bars shown";
    EXPECT_TRUE(barDrawn()) << "the horizontal bar is drawn below the client area";
    const std::string w = std::to_string(window_);
    // The horizontal bar's right arrow: a line, an eighth of the client area's width.
    guitest::shell("xdotool mousemove --window " + w + " " + std::to_string(width - t / 2) + " " +
                   std::to_string(bar_ + height + t / 2) + " click 1");
    EXPECT_TRUE(showsInClient(left - width / 8)) << "the picture moved left by a line";
}

TEST_F(PwimageFiles, F11FillsTheScreenAndEscapeGivesTheWindowBack) {
    start({pal8_});
    int width = 0, height = 0;
    ASSERT_TRUE(guitest::windowSize(window_, width, height));
    // Without a window manager the toolkit covers the screen with a window of its own,
    // unnamed; the named window comes back after.
    auto eventually = [](const std::function<bool()>& check) {
        for (int i = 0; i < 100; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(50)))
            if (check()) return true;
        return false;
    };
    key("F11");
    EXPECT_TRUE(eventually([] {
        return guitest::shell("xwininfo -root -children").find(" 1024x768+0+0 ") != std::string::npos;
    })) << "no window covers the private X server's 1024x768 screen";
    guitest::key("Escape");
    int nowWidth = 0, nowHeight = 0;
    EXPECT_TRUE(eventually([&] {
        const auto found = guitest::programWindows(1);
        if (found.size() != 1) return false;
        window_ = found[0];
        return guitest::windowSize(window_, nowWidth, nowHeight) && nowWidth == width && nowHeight == height;
    })) << "the window is " << nowWidth << "x" << nowHeight << ", not " << width << "x" << height;
}

// The drop comes from a small X client that speaks the drag-and-drop protocol (XDND) as
// a file manager does, offering text/uri-list.
TEST_F(PwimageFiles, ADroppedFileOpensAndADropOfTwoMakesTheList) {
    start({});
    resizeClient(kBufferWidth * 4, kHeight * 4);
    EXPECT_EQ(guitest::dropUris(window_, guitest::fileUri(pal4_) + "\r\n"), "");
    EXPECT_TRUE(showsStretched(pal4Picture_, 4)) << "one file dropped";
    EXPECT_EQ(guitest::dropUris(window_, guitest::fileUri(pal8_) + "\r\n" + guitest::fileUri(pal4_) + "\r\n"), "");
    EXPECT_TRUE(showsStretched(pal8Picture_, 4)) << "the first of two";
    key("Next");
    EXPECT_TRUE(showsStretched(pal4Picture_, 4)) << "Page Down after the drop of two";
}

TEST_F(PwimageFiles, CtrlQQuitsWithStatusZero) {
    start({pal8_});
    key("ctrl+q");
    EXPECT_EQ(program_.waitForExit(10), std::optional<int>(0));
    window_ = 0;
}

}  // namespace
