// SPDX-License-Identifier: MIT
// The FLI/FLC menu on the headless screen: Open, Frame, Reset, Play and Info as a user
// meets them, the keys that do the same, and the files the program keeps open.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/test_hooks.h"
#include "support/bmp_fixture.h"
#include "support/flic_env.h"
#include "support/program_env.h"

namespace {

using namespace pwtest::flic;

// Twelve saturated colours for flic values 0 to 11, far from each other and from the
// grey ramp that fills the rest of the palette, so that the reduction keeps them all.
constexpr std::array<uint32_t, 12> kMarks = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF,
                                             0x00FFFF, 0xFF8000, 0x8000FF, 0x0080FF, 0xFF0080, 0x80FF00};

Bytes markPalette() {
    std::vector<uint8_t> rgb;
    for (int v = 0; v < 256; ++v) {
        uint32_t c = v < 12 ? kMarks[v] : uint32_t(v) * 0x010101u;
        rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
    return chunk(4, colors({{0, rgb}}));
}

// Frame k shows flic value k over the whole 8x6 picture.
Bytes solid(uint8_t k) { return chunk(16, Bytes(8 * 6, k)); }

// Ten counted frames and an eleventh that the header does not count; the first frame
// carries the palette. The speed is in 1/70 s.
Bytes tenFrames(uint16_t speed = 0) {
    std::vector<Bytes> frames = {frame({markPalette(), solid(1)})};
    for (uint8_t k = 2; k <= 11; ++k) frames.push_back(frame({solid(k)}));
    return file(header(kFli, 10, 8, 6, speed), frames);
}

class FlicCommands : public ::testing::Test {
protected:
    FlicCommands() : program(24) {}

    std::string save(const Bytes& bytes, const std::string& name) {
        std::string path = program.env.folder.file(name);
        pwtest::flic::save(path, bytes);
        return path;
    }
    void open(const std::string& path) {
        program.screen().answerDialog(path);
        program.command(kCmdFlicOpen);
    }
    // A key as the user presses it, and the character it types if any.
    void press(UINT key, char typed = 0) {
        platform::userKey(program.window(), key, true);
        if (typed) platform::userTyped(program.window(), typed);
        program.pump();
    }
    // The flic value shown, told by its colour; -1 for any other colour.
    int shownFrame() {
        uint32_t rgb = program.shown(10, 10);
        for (size_t k = 0; k < kMarks.size(); ++k)
            if (kMarks[k] == rgb) return static_cast<int>(k);
        return -1;
    }
    pwtest::Program program;
};

TEST_F(FlicCommands, OpenFrameAndResetStepThroughTheFrames) {
    open(save(tenFrames(), "TEN.FLI"));
    EXPECT_TRUE(program.screen().messageBoxes.empty());
    EXPECT_EQ(shownFrame(), 1);
    EXPECT_TRUE(program.allShown(kMarks[1]));  // the frame covers the client area
    for (int k = 2; k <= 10; ++k) {
        program.command(kCmdFlicFrame);
        EXPECT_EQ(shownFrame(), k);
    }
    // The file goes on after its counted frames; then it wraps to the first.
    program.command(kCmdFlicFrame);
    EXPECT_EQ(shownFrame(), 11);
    program.command(kCmdFlicFrame);
    EXPECT_EQ(shownFrame(), 1);
    program.command(kCmdFlicFrame);
    program.command(kCmdFlicFrame);
    EXPECT_EQ(shownFrame(), 3);
    program.command(kCmdFlicReset);
    EXPECT_EQ(shownFrame(), 1);
    program.command(kCmdFlicFrame);
    EXPECT_EQ(shownFrame(), 2);
}

TEST_F(FlicCommands, OpenSetsTheMenuAndInfoTellsTitleSizeAndFrames) {
    open(save(tenFrames(), "TEN.FLI"));
    for (UINT id : {kCmdFlicPlay, kCmdFlicFrame, kCmdFlicReset, kCmdFlicInfo, kCmdBmpMake, kCmdPcxMake})
        EXPECT_FALSE(program.grayed(id)) << id;
    EXPECT_TRUE(program.grayed(kCmdBmpInfo));
    EXPECT_TRUE(program.grayed(kCmdPcxInfo));
    EXPECT_EQ(app.colorCount, 256);
    program.command(kCmdFlicInfo);
    EXPECT_EQ(program.lastMessage().text, "TEN.FLI\n8x6 pixels\n10 frames");
    EXPECT_EQ(program.lastMessage().caption, "FLI/FLC");
    EXPECT_EQ(program.lastMessage().type, MB_OK | MB_ICONINFORMATION);
}

TEST_F(FlicCommands, ANonFlicGivesTheStopMessageAndKeepsTheOpenFlic) {
    open(save(tenFrames(), "TEN.FLI"));
    program.command(kCmdFlicFrame);
    Bytes notFlic = header(kFli, 1, 8, 6);
    notFlic[4] = 0x13;  // type 0xAF13
    open(save(notFlic, "ODD.FLI"));
    ASSERT_EQ(program.screen().messageBoxes.size(), 1u);
    EXPECT_EQ(program.lastMessage().text, "ODD.FLI is not an FLI or FLC file.");
    EXPECT_EQ(program.lastMessage().caption, "flic");
    EXPECT_EQ(program.lastMessage().type, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(shownFrame(), 2);
    program.command(kCmdFlicFrame);
    EXPECT_EQ(shownFrame(), 3);
}

TEST_F(FlicCommands, AfterPlayEndsWithEscapeFrameShowsTheFirstFrame) {
    open(save(tenFrames(), "TEN.FLI"));
    int changes = program.screen().surfaceChanges;
    for (int k = 0; k < 3; ++k) program.command(kCmdFlicFrame);
    // Only a paste can press Escape below, so endless playback needs pastes to be seen.
    ASSERT_GT(program.screen().surfaceChanges, changes);
    // Escape goes down while playback pastes its 14th frame: the second pass's third.
    int pastes = 0;
    program.screen().onSurfaceChanged = [&](HWND) {
        if (++pastes >= 14) program.screen().setKeyDown(VK_ESCAPE, true);
    };
    program.command(kCmdFlicPlay);
    program.screen().onSurfaceChanged = nullptr;
    program.screen().setKeyDown(VK_ESCAPE, false);
    EXPECT_EQ(pastes, 14);
    EXPECT_EQ(shownFrame(), 4);  // the window keeps the last frame played
    program.command(kCmdFlicFrame);
    EXPECT_EQ(shownFrame(), 1);
}

TEST_F(FlicCommands, RightOrDotStepAFrameAndHomeGoesBackToTheFirst) {
    open(save(tenFrames(), "TEN.FLI"));
    press(VK_RIGHT);
    EXPECT_EQ(shownFrame(), 2);
    press(0xBE, '.');
    EXPECT_EQ(shownFrame(), 3);
    press(VK_HOME);
    EXPECT_EQ(shownFrame(), 1);
    press(VK_RIGHT);
    EXPECT_EQ(shownFrame(), 2) << "Home rewound the flic, as Reset does";
    // With a picture open the flic's items are grayed, and so are its keys.
    pwtest::BmpFixture bmp;
    bmp.width = 4;
    bmp.height = 2;
    bmp.colors = {{255, 255, 255}};
    bmp.pixels.assign(8, 0);
    pwtest::writeBytes(program.env.folder.file("WHITE.BMP"), bmp.bytes());
    program.screen().answerDialog(program.env.folder.file("WHITE.BMP"));
    program.command(kCmdBmpOpen);
    press(VK_HOME);
    press(0xBE, '.');
    EXPECT_TRUE(program.allShown(0xFFFFFF));
    program.screen().answerDialog(program.env.folder.file("TEN.FLI"));
    program.command(kCmdFlicOpen);
    press(VK_RIGHT);
    EXPECT_EQ(shownFrame(), 2);
}

// Space plays by the window's timer: on a clock the test moves, each frame comes when
// its time from the start is reached (k x 12/70 s, rounded down to the millisecond, so
// the rounding does not add up) and not a millisecond before; Space again pauses, and
// Escape stops, both leaving the frame shown for Frame to go on from.
TEST_F(FlicCommands, SpacePlaysOnFromTheFrameShownEachFrameAtItsTimeFromTheStart) {
    DWORD now = 5000;
    platform::setMillisecondSource([&] { return now; });
    open(save(tenFrames(12), "SLOW.FLI"));
    press(VK_RIGHT);
    ASSERT_EQ(shownFrame(), 2);
    press(VK_SPACE, ' ');
    EXPECT_EQ(shownFrame(), 2) << "the frame shown stays its own time";
    const std::vector<int> played = {3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 2, 3};
    for (size_t k = 1; k <= played.size(); ++k) {
        const auto due = static_cast<DWORD>(5000 + k * 12000 / 70);
        now = due - 1;
        program.pump();
        EXPECT_EQ(shownFrame(), k == 1 ? 2 : played[k - 2]) << "1 ms before frame " << k << " is due";
        now = due;
        program.pump();
        EXPECT_EQ(shownFrame(), played[k - 1]) << "at " << due - 5000 << " ms";
    }
    press(VK_SPACE, ' ');
    now += 5000;
    program.pump();
    EXPECT_EQ(shownFrame(), 3) << "paused";
    press(VK_RIGHT);
    EXPECT_EQ(shownFrame(), 4) << "Frame goes on from the frame Space showed last";
    press(VK_SPACE, ' ');
    press(VK_ESCAPE);
    now += 5000;
    program.pump();
    EXPECT_EQ(shownFrame(), 4) << "stopped by Escape";
    platform::setMillisecondSource({});  // before now goes
}

// A loop that comes late shows one frame, not the ones it missed, and times the next a
// whole frame after it; a still opened while the flic plays ends the playing.
TEST_F(FlicCommands, PlaybackThatFellBehindGoesOnAFrameAtATimeAndAStillEndsIt) {
    DWORD now = 0;
    platform::setMillisecondSource([&] { return now; });
    open(save(tenFrames(7), "TENTHS.FLI"));  // 7/70 s: 100 ms
    press(VK_SPACE, ' ');
    now = 450;  // frames 2 to 5 were due
    program.pump();
    EXPECT_EQ(shownFrame(), 2);
    now = 549;
    program.pump();
    EXPECT_EQ(shownFrame(), 2) << "1 ms before the next is due";
    now = 550;
    program.pump();
    EXPECT_EQ(shownFrame(), 3);
    const std::string still = program.env.folder.file("STILL.BMP");
    program.screen().answerDialog(still);
    program.command(kCmdBmpMake);
    program.screen().answerDialog(still);
    program.command(kCmdBmpOpen);
    ASSERT_EQ(shownFrame(), 3) << "the still is the frame made";
    program.command(kCmdFlicReset);
    EXPECT_TRUE(program.grayed(kCmdFlicReset)) << "the flic's items go with the still";
    now = 5000;
    program.pump();
    EXPECT_FALSE(app.playback.playing);
    EXPECT_EQ(shownFrame(), 3) << "no frame over the still";
    platform::setMillisecondSource({});  // before now goes
}

// On a clock that moves one tick at each reading, the menu's Play waits no delay.
TEST_F(FlicCommands, ThePlayItemPlaysWithoutDelayUntilEscape) {
    DWORD ticks = 0;
    platform::setTickSource([&] { return ++ticks; });
    open(save(tenFrames(12), "SLOW.FLI"));  // 12/70 s: 3 ticks of 1/18.2 s
    ASSERT_EQ(app.flic.delay, 3);
    std::vector<DWORD> shownAt{ticks};
    program.screen().onSurfaceChanged = [&](HWND) {
        shownAt.push_back(ticks);
        if (shownAt.size() > 5) program.screen().setKeyDown(VK_ESCAPE, true);
    };
    program.command(kCmdFlicPlay);
    program.screen().onSurfaceChanged = nullptr;
    program.screen().setKeyDown(VK_ESCAPE, false);
    for (size_t i = 2; i < shownAt.size(); ++i)
        EXPECT_LT(shownAt[i] - shownAt[i - 1], 3u) << "Play waits no delay, before frame " << i;
    platform::setTickSource({});  // before ticks goes
}

// Left and ',' step back (from the first to the last counted frame), End shows the last,
// and the title names the file and the frame; the frame past the count, which closes
// the loop, is named as the first.
TEST_F(FlicCommands, LeftCommaAndEndStepBackOrToTheLastAndTheTitleNamesTheFrame) {
    open(save(tenFrames(), "TEN.FLI"));
    EXPECT_EQ(platform::windowCaption(program.window()), "TEN.FLI - frame 1 of 10 - Image File Demo");
    struct Step {
        UINT key;
        char typed;
        int frame;
        unsigned titled;
    };
    const Step steps[] = {
        {VK_END, 0, 10, 10},  {VK_LEFT, 0, 9, 9},   {0xBC, ',', 8, 8},   {VK_HOME, 0, 1, 1},
        {VK_LEFT, 0, 10, 10}, {VK_RIGHT, 0, 11, 1}, {VK_LEFT, 0, 10, 10}, {VK_RIGHT, 0, 11, 1},
        {VK_RIGHT, 0, 1, 1},  {0xBC, ',', 10, 10},
    };
    for (const Step& s : steps) {
        press(s.key, s.typed);
        EXPECT_EQ(shownFrame(), s.frame) << "after key " << s.key;
        EXPECT_EQ(platform::windowCaption(program.window()),
                  "TEN.FLI - frame " + std::to_string(s.titled) + " of 10 - Image File Demo")
            << "after key " << s.key;
    }
    // A still is titled by its name alone.
    const std::string still = program.env.folder.file("STILL.BMP");
    program.screen().answerDialog(still);
    program.command(kCmdBmpMake);
    program.screen().answerDialog(still);
    program.command(kCmdBmpOpen);
    EXPECT_TRUE(program.screen().messageBoxes.empty()) << program.lastMessage().text;
    EXPECT_EQ(platform::windowCaption(program.window()), "STILL.BMP - Image File Demo");
}

TEST_F(FlicCommands, NoFileIsLeftOpenByASecondOpenOrTheWindowsEnd) {
    std::string first = save(tenFrames(), "TEN.FLI"), second = save(tenFrames(), "TWO.FLI");
    int before = pwtest::openFileCount();
    open(first);
    EXPECT_EQ(pwtest::openFileCount(), before + 1);
    open(second);
    EXPECT_EQ(pwtest::openFileCount(), before + 1);
    program.command(kCmdFlicFrame);
    EXPECT_EQ(shownFrame(), 2);
    // Play opens the file once more on a context of its own and closes it again.
    program.screen().setKeyDown(VK_ESCAPE, true);
    program.command(kCmdFlicPlay);
    program.screen().setKeyDown(VK_ESCAPE, false);
    EXPECT_EQ(pwtest::openFileCount(), before + 1);
    DestroyWindow(program.window());
    EXPECT_EQ(pwtest::openFileCount(), before);
}

TEST_F(FlicCommands, MakeAfterAFlicWritesTheFrameOnScreen) {
    open(save(tenFrames(), "TEN.FLI"));
    program.command(kCmdFlicFrame);
    ASSERT_EQ(shownFrame(), 2);
    for (UINT make : {kCmdBmpMake, kCmdPcxMake}) {
        std::string name = make == kCmdBmpMake ? "SAVED.BMP" : "SAVED.PCX";
        program.screen().answerDialog(program.env.folder.file(name));
        program.command(make);
        EXPECT_TRUE(program.screen().messageBoxes.empty()) << program.lastMessage().text;
        // Showing the written file again gives the same picture.
        program.command(kCmdFlicReset);
        ASSERT_EQ(shownFrame(), 1);
        program.screen().answerDialog(program.env.folder.file(name));
        program.command(make == kCmdBmpMake ? kCmdBmpOpen : kCmdPcxOpen);
        EXPECT_TRUE(program.allShown(kMarks[2])) << name;
        // Back to the flic's second frame for the next format.
        open(program.env.folder.file("TEN.FLI"));
        program.command(kCmdFlicFrame);
    }
}

}  // namespace
