// SPDX-License-Identifier: MIT
// The default palette at each display depth: which entries come from the system and
// which from the kit's table, the colour-table mode, and the WinG probe.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/test_hooks.h"
#include "platform/wing.h"
#include "support/headless_env.h"
#include "support/test_names.h"

namespace {

// Compares colours only. The layout test checks peFlags separately: PC_RESERVED for the kit's
// entries, 0 for the system's.
bool same(const PALETTEENTRY& e, int r, int g, int b) {
    return e.peRed == r && e.peGreen == g && e.peBlue == b;
}

// What one display depth should produce. The bounds are inclusive: with 10 and 245, the kit fills
// 236 entries and the system supplies ten at either end.
struct Layout {
    int depth;
    int firstKit, lastKit;  // entries filled from defaultColors
    UINT colorUse;
    uint16_t headerSize;
};

class PaletteLayout : public ::testing::TestWithParam<Layout> {};

// The system palette is read back through a separate screen DC once the kit is bound, so the
// expected system colours are the platform's own and not constants in the test.
TEST_P(PaletteLayout, SystemEntriesAroundTheKitsTable) {
    const Layout l = GetParam();
    pwtest::Headless env(l.depth);
    env.bindKit();
    const PALETTEENTRY* e = pwState.logPalette.palPalEntry;
    PALETTEENTRY system[256] = {};
    HDC screen = GetDC(0);
    GetSystemPaletteEntries(screen, 0, 256, system);
    ReleaseDC(0, screen);
    const int systemLow = l.firstKit;
    for (int k = 0; k < 256; ++k) {
        if (k >= l.firstKit && k <= l.lastKit) {
            // Row 0 of the table belongs to entry 8 whatever the depth. At depth 8 the kit's range
            // starts at entry 10, so rows 0 and 1 are skipped and entry 10 takes row 2.
            const ColorTriple& row = defaultColors[k - 8];
            EXPECT_TRUE(same(e[k], row.red, row.green, row.blue)) << "entry " << k;
            EXPECT_EQ(e[k].peFlags, PC_RESERVED) << "entry " << k;
        } else {
            // Low entries come from the same system entries; high ones from the top of the
            // system's table (entries 8 to 15 at depth 4).
            int from = k < systemLow ? k : k - 256 + (l.depth == 4 ? 16 : 256);
            // At depth 4, k = 248 gives 248 - 256 + 16 = 8 and k = 255 gives 15. At the other
            // depths the offsets cancel, so entry 246 is compared with system entry 246.
            EXPECT_TRUE(same(e[k], system[from].peRed, system[from].peGreen, system[from].peBlue))
                << "entry " << k;
            EXPECT_EQ(e[k].peFlags, 0) << "entry " << k;
        }
        // The colour table has to repeat the logical palette even where colorUse is
        // DIB_PAL_COLORS. RGBQUAD and PALETTEENTRY order their bytes differently, hence the
        // comparison field by field.
        const RGBQUAD& q = pwState.colorTable[k];
        EXPECT_TRUE(q.rgbRed == e[k].peRed && q.rgbGreen == e[k].peGreen &&
                    q.rgbBlue == e[k].peBlue && q.rgbReserved == 0);
    }
    // Entries 25 and 10 lie inside the kit's range at all three depths, so they are rows 17 and 2
    // each time.
    EXPECT_TRUE(same(e[25], 255, 255, 255));
    EXPECT_TRUE(same(e[10], 0, 0, 0));
    EXPECT_EQ(pwState.colorUse, l.colorUse);
    EXPECT_EQ(pwState.headerSize, l.headerSize);
}

// The header sizes are a 40-byte BITMAPINFOHEADER plus 256 table items: 2-byte palette indices
// give 40 + 512 = 552, 4-byte colours give 40 + 1024 = 1064. colorUse and headerSize therefore
// change together.
INSTANTIATE_TEST_SUITE_P(Depths, PaletteLayout,
                         ::testing::Values(Layout{4, 8, 247, DIB_PAL_COLORS, 552},
                                           Layout{8, 10, 245, DIB_PAL_COLORS, 552},
                                           Layout{24, 10, 245, DIB_RGB_COLORS, 1064}),
                         [](const auto& p) { return "Depth" + std::to_string(p.param.depth); });

// Table rows 0, 1, 238 and 239 fall outside the kit's range at depths 8 and 24, so depth 4 is
// where they show up, as entries 8, 9, 246 and 247.
TEST(PaletteLayout, SixteenColourLayoutKeepsTheExtraTableRows) {
    pwtest::Headless env(4);
    env.bindKit();
    const PALETTEENTRY* e = pwState.logPalette.palPalEntry;
    EXPECT_TRUE(same(e[8], 192, 220, 192));
    EXPECT_TRUE(same(e[9], 166, 202, 240));
    EXPECT_TRUE(same(e[246], 255, 251, 240));
    EXPECT_TRUE(same(e[247], 160, 160, 164));
    EXPECT_TRUE(same(e[248], 128, 128, 128));  // system entry 8 of the 16 fixed colours
    EXPECT_TRUE(same(e[255], 255, 255, 255));
}

TEST(DefaultColors, HueBlocksFollowTheirLevels) {
    struct Row {
        int row, r, g, b;
    };
    // These are table rows, not palette entries; add 8 to get the entry. Row 17 is the white the
    // layout test finds in entry 25.
    for (Row x : {Row{22, 0, 0, 255}, Row{30, 255, 0, 0}, Row{45, 0, 64, 255}, Row{94, 0, 0, 113},
                  Row{237, 44, 48, 64}, Row{17, 255, 255, 255}, Row{6, 170, 0, 0},
                  Row{238, 255, 251, 240}}) {
        const ColorTriple& c = defaultColors[x.row];
        EXPECT_TRUE(c.red == x.r && c.green == x.g && c.blue == x.b) << "row " << x.row;
    }
}

// savedPalette is what the DC held before the kit's palette went in. If a second pwRealize
// replaced it with the kit's own palette, shutdown could no longer put the stock palette back.
TEST(Realize, KeepsTheFirstSavedPalette) {
    pwtest::Headless env(8);
    env.bindKit();
    HPALETTE saved = pwState.savedPalette;
    EXPECT_EQ(saved, GetStockObject(DEFAULT_PALETTE));
    HPALETTE second = pwDefaultPalette();
    pwRealize(second);
    EXPECT_EQ(pwState.savedPalette, saved);
    EXPECT_EQ(pwState.palette, second);
    DeleteObject(second);
}

// --- the WinG probe ------------------------------------------------------------------

enum class WingFile { None, CurrentFolder, SystemFolder, Elsewhere };

struct Probe {
    WingFile where;
    uint16_t withheld;  // 0: none
    bool wingExpected;
};

class WinGProbe : public ::testing::TestWithParam<Probe> {};

// FileInCurrentFolderWithoutOrdinal1010UsesPlainBitmaps, say.
std::string probeName(const Probe& p) {
    // Indexed by the enumerator's value, so the order must follow WingFile.
    const char* const where[] = {"NoFile", "FileInCurrentFolder", "FileInSystemFolder", "FileElsewhere"};
    std::string name = where[static_cast<int>(p.where)];
    if (p.withheld) name += "WithoutOrdinal" + std::to_string(p.withheld);
    return name + (p.wingExpected ? "UsesWinG" : "UsesPlainBitmaps");
}

// The file and the withheld ordinal must be in place before bindKit, because the probe's outcome
// is read from the state that call leaves.
TEST_P(WinGProbe, FindsTheModuleOnlyWhereItLooks) {
    const Probe p = GetParam();
    pwtest::Headless env(8);
    auto make = [](const std::filesystem::path& at) { std::ofstream(at / "WING.DLL") << "x"; };
    if (p.where == WingFile::CurrentFolder) make(std::filesystem::current_path());
    if (p.where == WingFile::SystemFolder) make(env.folder.path() / "system");
    if (p.where == WingFile::Elsewhere) {
        // An ofstream does not create folders, so this one must exist before make writes into it.
        std::filesystem::create_directory(env.folder.path() / "elsewhere");
        make(env.folder.path() / "elsewhere");
    }
    if (p.withheld) platform::withholdWinGOrdinal(p.withheld);
    env.bindKit();
    EXPECT_EQ(pwState.wingDC != 0, p.wingExpected);
    if (!p.wingExpected) {
        // Without WinG, buffers are plain bitmaps and still work.
        int16_t b = pwBufferCreate(8, 2);
        ASSERT_EQ(b, 0);
        EXPECT_EQ(platform::wingBitmapCount(), 0);
        pwBufferFree(b);
    }
    // A probe that stops before the module is loaded leaves nothing loaded.
    if (p.where == WingFile::None || p.where == WingFile::Elsewhere) {
        EXPECT_FALSE(platform::wingModuleLoaded());
    }
    pwShutdown();
}

// Three ordinals are withheld one at a time: lacking a single one is enough to give up WinG
// although the file is found.
INSTANTIATE_TEST_SUITE_P(Places, WinGProbe,
                         ::testing::Values(Probe{WingFile::None, 0, false},
                                           Probe{WingFile::Elsewhere, 0, false},
                                           Probe{WingFile::CurrentFolder, 0, true},
                                           Probe{WingFile::SystemFolder, 0, true},
                                           Probe{WingFile::CurrentFolder, kWinGBitBlt, false},
                                           Probe{WingFile::CurrentFolder, kWinGCreateBitmap, false},
                                           Probe{WingFile::SystemFolder, kWinGStretchBlt, false}),
                         [](const auto& p) { return probeName(p.param); });

TEST(WinGProbe, AModuleThatFailsToLoadLeavesPlainBitmaps) {
    pwtest::Headless env(8, true);
    platform::failLoadLibrary(true);
    env.bindKit();
    EXPECT_EQ(pwState.wingDC, 0);
    EXPECT_EQ(pwState.wingLibrary, 0);
}

// The buffer is closed but not freed, so it is its existence, not its being open, that holds
// shutdown back. Once it is freed, the same call releases WinG and restores the stock palette.
TEST(Shutdown, DoesNothingWhileABufferExists) {
    pwtest::Headless env(8, true);
    env.bindKit();
    int16_t b = pwBufferCreate(4, 4);
    pwBufferOpen(b);
    pwBufferClose();
    HDC dc = pwState.dc;
    // SelectPalette returns the palette it replaces. Selecting the one already held therefore
    // reads the DC without changing it.
    HPALETTE selected = SelectPalette(dc, env.palette(), FALSE);  // what the DC holds now
    ASSERT_EQ(selected, env.palette());
    pwState.active = 3;  // a marker that a working shutdown would reset
    pwShutdown();
    EXPECT_EQ(pwState.active, 3);
    EXPECT_NE(pwState.wingDC, 0);
    EXPECT_EQ(SelectPalette(dc, env.palette(), FALSE), env.palette());
    pwState.active = -1;
    pwBufferFree(b);
    pwShutdown();
    EXPECT_EQ(pwState.wingDC, 0);
    EXPECT_FALSE(platform::wingModuleLoaded());
    EXPECT_EQ(SelectPalette(dc, env.palette(), FALSE), GetStockObject(DEFAULT_PALETTE));
}

}  // namespace
