// SPDX-License-Identifier: MIT
// The program started on the headless screen more than once in one process, as
// `pwtool info a b c` and the tests do: each run starts as a process does.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/test_hooks.h"
#include "platform/wing.h"
#include "support/headless_env.h"

namespace {

// Every session restarts the platform's handles at 32, so a handle that the kit kept
// from the run before would name whatever the new session made under that number.
TEST(HeadlessProgram, ASecondRunStartsAndEndsOnHandlesOfItsOwnSession) {
    {
        HeadlessProgram first(8, 64, 48);
        // A host that realizes the kit's palette over one of its own: the kit keeps that
        // one, to select it back at shutdown.
        HDC dc = GetDC(0);
        LOGPALETTE mine{0x300, 1, {}};
        HPALETTE own = CreatePalette(&mine);
        SelectPalette(dc, own, FALSE);
        pwSetDC(dc);
        pwRealize(pwDefaultPalette());
        ASSERT_EQ(pwState.savedPalette, own);
    }
    HeadlessProgram second(8, 64, 48);
    second.start();
    const HPALETTE stock = GetStockObject(DEFAULT_PALETTE);
    EXPECT_EQ(pwState.dc, app.windowDC);
    EXPECT_EQ(pwState.palette, app.paletteHandle);
    EXPECT_EQ(pwState.savedPalette, stock) << "the palette the window's DC held when the kit took it";
    // The destroy sequence's kit half: once the buffer is freed, shutdown selects the
    // saved palette back into the window's DC.
    pwBufferClose();
    pwBufferFree(app.buffer);
    pwShutdown();
    EXPECT_EQ(SelectPalette(app.windowDC, app.paletteHandle, FALSE), stock);
}

TEST(HeadlessProgram, AStartPutsThePlatformsTestSettingsBack) {
    pwtest::TempFolder folder;
    std::ofstream(folder.file("WING.DLL")) << "not a real module";
    pwtest::InFolder inside(folder.path());
    // As a run before may have left them.
    constexpr DWORD kStopped = 0x12345678;
    platform::withholdWinGOrdinal(kWinGBitBlt);
    platform::failLoadLibrary(true);
    platform::setTickSource([] { return kStopped; });
    platform::setSystemDirectory(folder.file("elsewhere"));
    HeadlessProgram program(8, 64, 48);
    program.start();
    EXPECT_NE(pwState.wingDC, 0) << "WinG loads, with every entry";
    EXPECT_NE(GetTickCounter(), kStopped) << "the steady clock is back";
    char system[4096];
    GetSystemDirectory(system, sizeof system);
    EXPECT_NE(std::string(system), folder.file("elsewhere"));
}

}  // namespace
