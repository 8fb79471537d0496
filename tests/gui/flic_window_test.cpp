// The flic commands in a real window on a private X server: a.fli opened through the
// Open dialog and stepped, the window's pixels against ffmpeg's frames, and Play ended
// by holding Escape.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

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
        pwtest::resetFlicTables();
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
