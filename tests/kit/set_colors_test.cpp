// SPDX-License-Identifier: MIT
// Loading colours into a run of palette entries: both colour copies, the buffer's own
// table on each display path, and the screen changing at once.
#include <gtest/gtest.h>

#include <cstring>

#include "support/headless_env.h"
#include "support/test_names.h"

namespace {

const ColorTriple kRed{255, 0, 0}, kGreen{0, 255, 0};

struct Copies {
    PALETTEENTRY entries[256];
    RGBQUAD quads[256];
    Copies() {
        std::memcpy(entries, pwState.logPalette.palPalEntry, sizeof entries);
        std::memcpy(quads, pwState.colorTable, sizeof quads);
    }
    bool same() const {
        return std::memcmp(entries, pwState.logPalette.palPalEntry, sizeof entries) == 0 &&
               std::memcmp(quads, pwState.colorTable, sizeof quads) == 0;
    }
};

void openBuffer(uint8_t fill) {
    ASSERT_EQ(pwBufferOpen(pwBufferCreate(4, 4)), 0);
    pwBufferColors();
    pwSetColor(fill);
    pwFillPage();
}

TEST(SetColors, ATripleBecomesAReservedEntryAndABlueFirstQuad) {
    pwtest::Headless env(8);
    env.bindKit();
    openBuffer(10);
    Copies before;
    ColorTriple run[236];
    for (int i = 0; i < 236; ++i) run[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
    run[0] = kRed;
    EXPECT_EQ(pwSetColors(10, 236, run), 0);
    const PALETTEENTRY& e = pwState.logPalette.palPalEntry[10];
    EXPECT_EQ(e.peRed, 255);
    EXPECT_EQ(e.peGreen, 0);
    EXPECT_EQ(e.peBlue, 0);
    EXPECT_EQ(e.peFlags, PC_RESERVED);
    const RGBQUAD& q = pwState.colorTable[10];
    EXPECT_EQ(q.rgbBlue, 0);
    EXPECT_EQ(q.rgbGreen, 0);
    EXPECT_EQ(q.rgbRed, 255);
    EXPECT_EQ(q.rgbReserved, 0);
    EXPECT_EQ(pwState.logPalette.palPalEntry[245].peRed, 235);
    EXPECT_EQ(pwState.colorTable[245].rgbBlue, uint8_t(235 * 3));
    for (int i : {0, 9, 246, 255}) {
        EXPECT_EQ(std::memcmp(&before.entries[i], &pwState.logPalette.palPalEntry[i], sizeof(PALETTEENTRY)), 0) << i;
        EXPECT_EQ(std::memcmp(&before.quads[i], &pwState.colorTable[i], sizeof(RGBQUAD)), 0) << i;
    }
}

TEST(SetColors, WithoutABufferOrWithNoColoursNothingChanges) {
    pwtest::Headless env(8);
    env.bindKit();
    Copies before;
    EXPECT_EQ(pwSetColors(10, 1, &kRed), 0);
    EXPECT_TRUE(before.same()) << "no active buffer";
    openBuffer(10);
    Copies opened;
    EXPECT_EQ(pwSetColors(10, 0, &kRed), 0);
    EXPECT_TRUE(opened.same()) << "count 0";
}

// Above depth 8 a plain buffer carries colours: its whole table follows colorTable.
// At depth 8 it carries palette indices, which stay as they are.
TEST(SetColors, APlainBufferTableFollowsOnlyWhenItHoldsColours) {
    for (int depth : {24, 8}) {
        pwtest::Headless env(depth);
        env.bindKit();
        openBuffer(10);
        uint8_t* table = pwState.bits - (pwState.headerSize - 40);
        size_t tableBytes = pwState.headerSize - 40u;
        std::memset(table, 0x5A, tableBytes);
        pwState.colorTable[200] = {1, 2, 3, 0};  // outside the run
        pwSetColors(10, 1, &kRed);
        if (depth == 24) {
            ASSERT_EQ(tableBytes, 1024u);
            EXPECT_EQ(std::memcmp(table, pwState.colorTable, 1024), 0);
        } else {
            for (size_t i = 0; i < tableBytes; ++i) ASSERT_EQ(table[i], 0x5A) << i;
        }
    }
}

// The window shows the new colour without a new paste: the palette is animated at
// depth 8, and the WinG bitmap's table is updated, on both display paths.
class SetColorsOnScreen : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(SetColorsOnScreen, TheRunShowsTheNewColours) {
    auto [depth, wing] = GetParam();
    pwtest::Headless env(depth, wing, 8, 8);
    env.bindKit();
    openBuffer(10);
    pwSetColors(10, 1, &kRed);
    pwPaste(0, 3, 0, 3, 0, 7, 0, 7);
    ASSERT_EQ(env.shown(2, 2), 0xFF0000u);
    pwSetColors(10, 1, &kGreen);
    if (depth == 8) {
        EXPECT_EQ(env.shown(2, 2), 0x00FF00u) << "changed at once, before any paste";
    }
    pwPaste(0, 3, 0, 3, 0, 7, 0, 7);
    EXPECT_EQ(env.shown(2, 2), 0x00FF00u);
}

INSTANTIATE_TEST_SUITE_P(DepthsAndPaths, SetColorsOnScreen,
                         ::testing::Combine(::testing::Values(8, 24), ::testing::Bool()), pwtest::depthAndPathName);

// Entries that came from the system are recorded in the kit's copies, but the palette
// object keeps them: only reserved entries change in place.
TEST(SetColors, SystemEntriesAreRecordedButNotAnimated) {
    pwtest::Headless env(8);
    env.bindKit();
    openBuffer(0);
    PALETTEENTRY shownBefore;
    ASSERT_EQ(GetPaletteEntries(env.palette(), 0, 1, &shownBefore), 1);
    pwSetColors(0, 1, &kRed);
    EXPECT_EQ(pwState.logPalette.palPalEntry[0].peRed, 255);
    PALETTEENTRY after;
    GetPaletteEntries(env.palette(), 0, 1, &after);
    EXPECT_EQ(std::memcmp(&after, &shownBefore, sizeof after), 0);
}

}  // namespace
