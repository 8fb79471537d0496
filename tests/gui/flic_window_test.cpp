// SPDX-License-Identifier: MIT
// The flic commands in a real window on a private X server: a.fli opened through the
// Open dialog and stepped by the menu and by the keys, forward, back and held, the
// window's pixels against ffmpeg's frames, Play ended by holding Escape, and Space
// playing by the timer at the header's speed until a tap of Escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "app/file_list.h"
#include "platform/desktop/desktop.h"
#include "support/flic_env.h"
#include "support/flic_reference.h"
#include "x_session.h"

namespace {

using namespace pwtest::flic;

class FlicWindow : public ::testing::Test {
protected:
    void SetUp() override {
        PW_NEED_X_SERVER();
        PW_NEED_CORPUS();
        if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
        pwtest::resetKit();
        ResetAppState();
        ASSERT_TRUE(session_.useDesktop(0, nullptr)) << session_.whyNoDesktop();
        desktop_ = static_cast<platform::DesktopBackend*>(&platform::backend());
        window_ = CreateMainWindow(1, 0, SW_SHOWNORMAL);
        xid_ = desktop_->xWindowOf(window_);
        ASSERT_NE(xid_, 0u);
        serveUntilQuiet();
        // A copy in a scratch folder: a short path that the chooser takes as typed.
        path_ = scratch_.file("A.FLI");
        std::filesystem::copy_file(pwtest::corpusDir() + "/flic/a.fli", path_);
        // The chooser starts in the current folder; the name is typed as it is listed.
        inScratch_ = std::make_unique<pwtest::InFolder>(scratch_.path());
    }
    void TearDown() override {
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
    }

    void serveUntilQuiet() {
        MSG msg;
        for (;;) {
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
            if (!desktop_->waitForInput(0.3)) return;
        }
    }
    // Serves the loop as GetMessage does, sleeping until the timer or the user's input,
    // for at most this long and while the flic plays; each message served, then served.
    void serveWhilePlaying(double seconds, const std::function<void()>& served = {}) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        MSG msg;
        while (app.playback.playing && std::chrono::steady_clock::now() < end && GetMessage(&msg, 0, 0, 0)) {
            DispatchMessage(&msg);
            if (served) served();
        }
    }
    // Opens a file of the scratch folder as the command line does.
    void openInTheWindow(const std::string& name) {
        SetFileList({scratch_.file(name)});
        ShowResult(OpenListedFile(0));
        serveUntilQuiet();
    }
    void command(UINT id) {
        WINDOWPROC(window_, WM_COMMAND, id, 0);
        serveUntilQuiet();
    }
    // Open through the dialog, as the user types the path into it.
    void openThroughTheDialog() {
        guitest::Child helper;
        ASSERT_TRUE(helper.startShell(guitest::typeAndConfirmScript("Open", "A.FLI")));
        command(kCmdFlicOpen);
        ASSERT_EQ(helper.waitForExit(20), std::optional<int>(0));
    }

    // The user's keys, as xdotool names them, to the window; then their messages served.
    void keys(const std::string& names) {
        guitest::focus(xid_);
        guitest::key(names);
        serveUntilQuiet();
    }
    // How many frames of the open flic lie before where the program's flic stands: the
    // frame it showed last, counted from 1.
    int framesBehind() {
        std::ifstream in(path_, std::ios::binary);
        const long position = pwtest::FlicKit::filePosition(app.flic.handle);
        long chunk = 128;  // after the file's header
        int frames = 0;
        unsigned char head[6];
        while (chunk < position && in.seekg(chunk) && in.read(reinterpret_cast<char*>(head), 6)) {
            chunk += head[0] | head[1] << 8 | head[2] << 16 | long{head[3]} << 24;
            frames += (head[4] | head[5] << 8) == kFrameType;
        }
        return frames;
    }
    // Pixels of the flic whose colour on screen is not one that ffmpeg gives a value
    // merged into the same entry. Each flic pixel is read at the middle of the client
    // pixels it is stretched over.
    size_t wrongPixels(const ReferenceFrame& frame) {
        auto shot = guitest::screenshot(xid_);
        if (!shot) return SIZE_MAX;
        RECT client;
        GetClientRect(window_, &client);
        const int bar = shot->height - client.bottom, w = app.imageWidth, h = app.imageHeight;
        size_t wrong = 0;
        for (int sy = 0; sy < h; ++sy)
            for (int sx = 0; sx < w; ++sx) {
                int cx = (2 * sx + 1) * client.right / (2 * w), cy = (2 * sy + 1) * client.bottom / (2 * h);
                uint32_t shown = shot->at(cx, bar + cy);
                uint8_t entry = flicRemap[frame.indices[static_cast<size_t>(sy) * w + sx]];
                bool found = false;
                for (int u = 0; u < 256 && !found; ++u)
                    found = flicRemap[u] == entry && sixBitOurWay(frame.palette[u]) == shown;
                wrong += !found;
            }
        return wrong;
    }
    // a.fli's palette is 6-bit: ffmpeg widens v to (v << 2) | (v >> 4), the kit to
    // v x 255 / 63.
    static uint32_t sixBitOurWay(uint32_t rgb) {
        uint32_t out = 0;
        for (int shift : {16, 8, 0}) out |= uint32_t(((rgb >> shift) & 0xFF) >> 2) * 255 / 63 << shift;
        return out;
    }

    platform::Session session_;
    platform::DesktopBackend* desktop_ = nullptr;
    HWND window_ = 0;
    unsigned long xid_ = 0;
    pwtest::TempFolder scratch_;
    std::unique_ptr<pwtest::InFolder> inScratch_;
    std::string path_;
};

TEST_F(FlicWindow, SteppedFramesShowFfmpegsPictures) {
    auto frames = ffmpegFrames(path_, 320, 200, scratch_.path().string());
    ASSERT_EQ(frames.size(), 385u);
    openThroughTheDialog();
    ASSERT_EQ(app.imageWidth, 320);
    EXPECT_EQ(wrongPixels(frames[0]), 0u) << "frame 1";
    // Frames 8 and 10 are the first that change the picture.
    for (size_t f = 1; f < 12; ++f) {
        command(kCmdFlicFrame);
        EXPECT_EQ(wrongPixels(frames[f]), 0u) << "frame " << f + 1;
    }
    command(kCmdFlicReset);
    EXPECT_EQ(wrongPixels(frames[0]), 0u) << "after Reset";
}

TEST_F(FlicWindow, RightOrDotStepAFrameAndHomeGoesBackToTheFirst) {
    auto frames = ffmpegFrames(path_, 320, 200, scratch_.path().string());
    ASSERT_EQ(frames.size(), 385u);
    openThroughTheDialog();
    ASSERT_EQ(framesBehind(), 1);
    // Frames 8 and 10 are the first that change the picture.
    keys("Right Right Right Right Right Right Right");
    EXPECT_EQ(framesBehind(), 8);
    EXPECT_EQ(wrongPixels(frames[7]), 0u) << "frame 8";
    keys("period period");
    EXPECT_EQ(framesBehind(), 10);
    EXPECT_EQ(wrongPixels(frames[9]), 0u) << "frame 10";
    keys("Home");
    EXPECT_EQ(framesBehind(), 1);
    EXPECT_EQ(wrongPixels(frames[0]), 0u) << "after Home";
}

// a.fli asks for 5/70 s between frames. Space plays by the window's timer and comes back
// at once; a single tap of Escape stops it, and the frame shown stays.
TEST_F(FlicWindow, SpacePlaysAtTheHeadersSpeedUntilEscapeIsTapped) {
    openThroughTheDialog();
    const int before = framesBehind();
    const auto start = std::chrono::steady_clock::now();
    keys("space");
    ASSERT_TRUE(app.playback.playing);
    // Played for 1.5 s on purpose: the frames shown in that time measure the speed.
    serveWhilePlaying(1.5);
    guitest::focus(xid_);
    guitest::key("Escape");
    serveWhilePlaying(2.0);
    const double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(app.playback.playing) << "one tap of Escape";
    const int stoppedAt = framesBehind();
    constexpr double kFramesPerSecond = 70.0 / 5;
    EXPECT_LE(stoppedAt - before, played * kFramesPerSecond + 1) << "in " << played << " s";
    EXPECT_GE(stoppedAt - before, played * kFramesPerSecond / 3) << "in " << played << " s";
    serveUntilQuiet();
    EXPECT_EQ(framesBehind(), stoppedAt) << "stopped";
    EXPECT_TRUE(IsWindow(window_));
}

// Frame k of a flic of 100 ms frames is shown k x 100 ms after Space, the rounding and the
// time each frame takes to show never adding up.
TEST_F(FlicWindow, AFlicOf100MsFramesShows30FramesIn3Seconds) {
    using pwtest::flic::Bytes;
    std::vector<Bytes> frames = {frame({chunk(4, colors({{0, {255, 0, 0, 0, 0, 255}}})), chunk(16, Bytes(64 * 40, 0))})};
    for (int k = 1; k < 40; ++k) frames.push_back(frame({chunk(16, Bytes(64 * 40, static_cast<uint8_t>(k % 2)))}));
    save(scratch_.file("TENTHS.FLI"), file(header(kFli, 40, 64, 40, 7), frames));  // 7/70 s
    openInTheWindow("TENTHS.FLI");
    std::vector<double> shownAt;
    guitest::focus(xid_);
    guitest::key("space");
    MSG msg;
    while (!app.playback.playing && GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(app.playback.playing);
    uint16_t shown = app.playback.frame;
    // Played for 3.5 s on purpose: the times at which the frames show are what is measured.
    serveWhilePlaying(3.5, [&] {
        if (app.playback.frame == shown) return;
        shown = app.playback.frame;
        shownAt.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    });
    ASSERT_GE(shownAt.size(), 30u);
    const double thirtieth = shownAt[29];
    EXPECT_GE(thirtieth, 2.95);
    EXPECT_LE(thirtieth, 3.05);
    double worst = 0;
    for (size_t k = 0; k < shownAt.size(); ++k) worst = std::max(worst, std::abs(shownAt[k] - 0.1 * double(k + 1)));
    std::printf("30 frames of 100 ms shown in %.4f s; the farthest of %zu frames from its time by %.1f ms\n",
                thirtieth, shownAt.size(), worst * 1000);
}

// Left and ',' step back a frame, decoded again from the start: the window shows the same
// pixels as the step forward to that frame did; the title names the frame.
TEST_F(FlicWindow, LeftStepsBackToThePixelsOfTheFrameBefore) {
    openThroughTheDialog();
    // Frames 8 and 10 are the first that change the picture.
    keys("Right Right Right Right Right Right Right Right");
    ASSERT_EQ(framesBehind(), 9);
    auto ninth = guitest::screenshot(xid_);
    keys("Right");
    auto tenth = guitest::screenshot(xid_);
    ASSERT_TRUE(ninth && tenth);
    auto differing = [](const guitest::Image& a, const guitest::Image& b) {
        size_t n = a.pixels.size() == b.pixels.size() ? 0 : SIZE_MAX;
        for (size_t i = 0; n != SIZE_MAX && i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
        return n;
    };
    ASSERT_GT(differing(*ninth, *tenth), 0u) << "frame 10 changes the picture";
    EXPECT_EQ(guitest::windowTitle(xid_), "A.FLI - frame 10 of " + std::to_string(app.frameCount) + " - Image File Demo");
    for (const char* back : {"Left", "comma"}) {
        keys(back);
        auto again = guitest::screenshot(xid_);
        ASSERT_TRUE(again);
        EXPECT_EQ(differing(*again, *ninth), 0u) << back << " from frame 10";
        EXPECT_EQ(guitest::windowTitle(xid_), "A.FLI - frame 9 of " + std::to_string(app.frameCount) + " - Image File Demo");
        keys("Right");
    }
    keys("End");
    EXPECT_EQ(guitest::windowTitle(xid_),
              "A.FLI - frame " + std::to_string(app.frameCount) + " of " + std::to_string(app.frameCount) + " - Image File Demo");
}

// A menu key that comes while a frame of the playback is being shown waits for the loop,
// which takes it: Alt+Q picks Quit.
TEST_F(FlicWindow, AMenuKeyThatComesDuringAFrameIsTakenAfterIt) {
    openThroughTheDialog();
    keys("space");
    ASSERT_TRUE(app.playback.playing);
    guitest::focus(xid_);
    guitest::key("alt+q");
    ASSERT_TRUE(guitest::keyPressQueued("q", 10)) << "the key never reached the program";
    PasteImage();  // a frame shown while the key waits to be read
    serveWhilePlaying(3.0);
    EXPECT_FALSE(IsWindow(window_)) << "Alt+Q picked Quit";
}

// A held Right steps while it is held; once it is let go, no queued repeat steps on.
TEST_F(FlicWindow, AHeldKeyStepsOnlyWhileItIsHeld) {
    openThroughTheDialog();
    guitest::focus(xid_);
    guitest::shell("xdotool keydown Right");
    // Held until its repeats have stepped past frame 5, or for at most 20 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    MSG msg;
    while (app.playback.frame <= 5 && std::chrono::steady_clock::now() < deadline) {
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        desktop_->waitForInput(0.05);
    }
    guitest::shell("xdotool keyup Right");
    // The repeats that came before the release are served first; from then on, with the
    // key up, nothing steps (a loaded machine may still hold a few of them queued).
    serveUntilQuiet();
    const int atRelease = app.playback.frame;
    serveUntilQuiet();
    EXPECT_GT(atRelease, 5) << "the key repeats while held";
    EXPECT_EQ(app.playback.frame, atRelease) << "after the key was let go";
}

// Play in the stretched view is the kit's player, which plays until Escape is down. The
// helper holds Escape down once the window's picture has changed (a.fli's frames 8 and 10
// change it), and notes first that it does so.
TEST_F(FlicWindow, PlayEndsWhenEscapeIsHeldDown) {
    openThroughTheDialog();
    const std::string pressed = scratch_.file("escape-pressed");
    const std::string shot = "$(xwd -silent -id " + std::to_string(xid_) + " 2>/dev/null | md5sum)";
    guitest::Child helper;
    ASSERT_TRUE(helper.startShell("first=" + shot + "; for i in $(seq 400); do [ \"" + shot +
                                  "\" != \"$first\" ] && break; sleep 0.05; done; [ \"$i\" != 400 ] || exit 3; : > " +
                                  pressed + "; xdotool keydown Escape"));
    command(kCmdFlicPlay);
    const bool escapeWasDown = std::filesystem::exists(pressed);
    guitest::shell("xdotool keyup Escape");
    EXPECT_EQ(helper.waitForExit(10), std::optional<int>(0)) << "the picture changed while Play played";
    EXPECT_TRUE(escapeWasDown) << "playback ended before Escape went down";
    EXPECT_TRUE(IsWindow(window_));
    // The program's own flic was rewound: the next Frame shows the first frame.
    auto frames = ffmpegFrames(path_, 320, 200, scratch_.path().string());
    command(kCmdFlicFrame);
    EXPECT_EQ(wrongPixels(frames[0]), 0u);
}

}  // namespace
