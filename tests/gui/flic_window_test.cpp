// SPDX-License-Identifier: MIT
// The flic commands in a real window on a private X server: a.fli opened through the
// Open dialog and stepped by the menu and by the keys, the window's pixels against
// ffmpeg's frames, Play ended by holding Escape, and Space playing at the header's speed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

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
    void command(UINT id) {
        WINDOWPROC(window_, WM_COMMAND, id, 0);
        serveUntilQuiet();
    }
    // Open through the dialog, as the user types the path into it.
    void openThroughTheDialog() {
        guitest::Child helper;
        std::string script =
            "for i in $(seq 200); do id=$(xdotool search --onlyvisible --name '^Open$' | head -1); "
            "[ -n \"$id\" ] && break; sleep 0.05; done; [ -n \"$id\" ] || exit 3; sleep 0.3; "
            "xdotool windowfocus --sync $id; sleep 0.1; xdotool " + guitest::typeIntoChooser("A.FLI") + "; sleep 0.3; "
            "xdotool key Return";
        ASSERT_TRUE(helper.startShell(script));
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

// a.fli asks for 5/70 s between frames, one tick of 1/18.2 s (the kit waits whole
// ticks). Space plays for three seconds: never faster than that, and steadily.
TEST_F(FlicWindow, SpacePlaysAtTheHeadersSpeedUntilEscape) {
    openThroughTheDialog();
    ASSERT_EQ(app.flic.delay, 1);
    const int before = framesBehind();
    guitest::Child helper;
    ASSERT_TRUE(helper.startShell("sleep 3; xdotool keydown Escape"));
    const auto start = std::chrono::steady_clock::now();
    keys("space");
    const double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    guitest::shell("xdotool keyup Escape");
    EXPECT_EQ(helper.waitForExit(10), std::optional<int>(0));
    const int frames = framesBehind() - before;
    constexpr double kTicksPerSecond = 1193180.0 / 65536.0;
    EXPECT_GE(played, 2.5) << "playback ended before Escape went down";
    EXPECT_LE(frames, played * kTicksPerSecond + 2) << "in " << played << " s";
    EXPECT_GE(frames, played * kTicksPerSecond / 3) << "in " << played << " s";
    EXPECT_TRUE(IsWindow(window_));
}

TEST_F(FlicWindow, PlayEndsWhenEscapeIsHeldDown) {
    openThroughTheDialog();
    guitest::Child helper;
    ASSERT_TRUE(helper.startShell("sleep 1.5; xdotool keydown Escape"));
    auto start = std::chrono::steady_clock::now();
    command(kCmdFlicPlay);
    double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    guitest::shell("xdotool keyup Escape");
    EXPECT_EQ(helper.waitForExit(10), std::optional<int>(0));
    EXPECT_GE(played, 1.0) << "playback ended before Escape went down";
    EXPECT_TRUE(IsWindow(window_));
    // The program's own flic was rewound: the next Frame shows the first frame.
    auto frames = ffmpegFrames(path_, 320, 200, scratch_.path().string());
    command(kCmdFlicFrame);
    EXPECT_EQ(wrongPixels(frames[0]), 0u);
}

}  // namespace
