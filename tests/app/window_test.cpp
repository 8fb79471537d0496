// SPDX-License-Identifier: MIT
// The program's window: a white start at every depth and on both display paths, the
// menu's first state, the destroy sequence, and command routing.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/test_hooks.h"
#include "support/program_env.h"
#include "support/test_names.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

class FreshWindow : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(FreshWindow, IsUniformlyWhiteAtEverySize) {
    auto [depth, wing] = GetParam();
    for (auto [w, h] : {std::pair{64, 48}, std::pair{1, 1}, std::pair{333, 77}}) {
        pwtest::Program program(depth, wing, w, h);
        EXPECT_EQ(pwState.wingDC != 0, wing);
        EXPECT_TRUE(program.allShown(kWhite)) << "depth " << depth << " size " << w << "x" << h;
        // The buffer's own pixels are colour 25, not merely the erased background.
        EXPECT_EQ(pwGetMaxX(), 3);
        EXPECT_EQ(pwGetMaxY(), 0);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pwState.bits[x], 25);
    }
}

INSTANTIATE_TEST_SUITE_P(DepthsAndPaths, FreshWindow,
                         ::testing::Combine(::testing::Values(4, 8, 24), ::testing::Bool()), pwtest::depthAndPathName);

TEST(MainWindow, CaptionAndMenuStartAsDesigned) {
    pwtest::Program program;
    EXPECT_EQ(platform::windowCaption(program.window()), "Image File Demo");
    auto bar = platform::menuEntries(app.menu);
    ASSERT_EQ(bar.size(), 4u);
    EXPECT_EQ(bar[0].text, "&BMP");
    EXPECT_EQ(bar[1].text, "&PCX");
    EXPECT_EQ(bar[2].text, "&FLI/FLC");
    EXPECT_EQ(bar[3].text, "&Quit");
    EXPECT_EQ(bar[3].id, kCmdQuit);
    struct Item {
        UINT id;
        const char* text;
        bool grayed;
    };
    const Item items[] = {{101, "&Open", false}, {102, "&Make", true},  {103, "&Info", true},
                          {201, "&Open", false}, {202, "&Make", true},  {203, "&Info", true},
                          {301, "&Open", false}, {302, "&Play", true},  {303, "&Frame", true},
                          {304, "&Reset", true}, {305, "&Info", true}};
    std::vector<platform::MenuEntry> all;
    for (int p = 0; p < 3; ++p)
        for (auto& e : platform::menuEntries(bar[p].popup)) all.push_back(e);
    ASSERT_EQ(all.size(), std::size(items));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, items[i].id);
        EXPECT_EQ(all[i].text, items[i].text);
        EXPECT_EQ(all[i].grayed, items[i].grayed) << items[i].id;
    }
}

// Quit and the window's own close both end in the destroy sequence and exit code 0.
class Ending : public ::testing::TestWithParam<bool> {};

TEST_P(Ending, RunsTheDestroySequenceAndTheLoopReturnsZero) {
    bool viaQuit = GetParam();
    pwtest::Headless env(8, true);
    if (viaQuit)
        env.screen().pickCommand(kCmdQuit);
    else
        env.screen().closeWindow();
    HWND window = CreateMainWindow(1, 0, SW_SHOWNORMAL);
    HPALETTE palette = app.paletteHandle;
    ASSERT_TRUE(platform::wingModuleLoaded());
    int code = RunMessageLoop();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(env.screen().scriptDone());
    // Buffer freed, kit shut down (WinG released), palette deleted.
    for (const PwBuffer& slot : pwState.buffers) EXPECT_EQ(slot.bits, nullptr);
    EXPECT_EQ(pwState.active, -1);
    EXPECT_EQ(pwState.wingDC, 0);
    EXPECT_FALSE(platform::wingModuleLoaded());
    EXPECT_EQ(platform::wingBitmapCount(), 0);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 1, nullptr), 0);
    PALETTEENTRY e;
    EXPECT_EQ(GetPaletteEntries(palette, 0, 1, &e), 0) << "the palette was not deleted";
}

INSTANTIATE_TEST_SUITE_P(QuitOrClose, Ending, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "ViaQuit" : "ViaClose"; });

// A command between the ranges goes to the default handling, which does nothing; one
// inside a range reaches its handler (observed through a command that changes state).
TEST(MainWindow, CommandsBetweenTheRangesGoToTheDefault) {
    pwtest::Program program;
    for (WPARAM id : {WPARAM{104}, WPARAM{200}, WPARAM{5}, WPARAM{306}})
        EXPECT_EQ(WINDOWPROC(program.window(), WM_COMMAND, id, 0),
                  DefWindowProc(program.window(), WM_COMMAND, id, 0));
    // And Quit, inside its range, really closes.
    WINDOWPROC(program.window(), WM_COMMAND, kCmdQuit, 0);
    EXPECT_FALSE(IsWindow(program.window()));
}

TEST(MainWindow, GainingTheFocusRealizesAgainAndRepaints) {
    pwtest::Program program(8);
    // Paint a mark over the client area that a repaint must cover again.
    pwSetColor(38);  // row 30 of the default colours: (255, 0, 0)
    pwFillPage();
    pwPaste(0, 3, 0, 0, 0, 63, 0, 47);
    ASSERT_EQ(program.shown(5, 5), 0xFF0000u);
    pwSetColor(25);
    pwFillPage();
    // Another palette takes the system entries meanwhile.
    LOGPALETTE other{0x300, 256, {}};
    for (auto& e : other.palPalEntry) e = {1, 2, 3, PC_RESERVED};
    HPALETTE intruder = CreatePalette(&other);
    HDC screen = GetDC(0);
    SelectPalette(screen, intruder, FALSE);
    RealizePalette(screen);
    ReleaseDC(0, screen);
    ASSERT_EQ(platform::systemPalette()[25].peRed, 1);

    int before = program.screen().surfaceChanges;
    platform::userFocused(program.window());
    program.pump();
    EXPECT_GT(program.screen().surfaceChanges, before);
    EXPECT_EQ(platform::systemPalette()[25].peRed, 255);  // realized again
    EXPECT_TRUE(program.allShown(kWhite));                // and repainted
    DeleteObject(intruder);
}

}  // namespace
