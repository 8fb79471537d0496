// SPDX-License-Identifier: MIT
// The headless screen: how pasted pixels show at each depth, palette animation, and
// stretching with clipping on both sides.
#include <gtest/gtest.h>

#include <vector>

#include "support/headless_env.h"
#include "support/test_names.h"

namespace {

// An 8-bit bottom-up picture with its header and a colour table, as StretchDIBits takes it.
struct Dib {
    Dib(int w, int h, bool paletteIndices) : width(w), height(h) {
        block.assign(40 + 1024, 0);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
        header->biSize = 40;
        header->biWidth = w;
        header->biHeight = h;
        header->biPlanes = 1;
        header->biBitCount = 8;
        if (paletteIndices) {
            auto* t = reinterpret_cast<WORD*>(block.data() + 40);
            for (int i = 0; i < 256; ++i) t[i] = static_cast<WORD>(i);
        }
        pixels.assign(static_cast<size_t>((w + 3) & ~3) * h, 0);
    }
    RGBQUAD& color(int i) { return reinterpret_cast<RGBQUAD*>(block.data() + 40)[i]; }
    uint8_t& at(int x, int yFromTop) {
        return pixels[static_cast<size_t>(height - 1 - yFromTop) * ((width + 3) & ~3) + x];
    }
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(block.data()); }
    int width, height;
    std::vector<uint8_t> block, pixels;
};

class Screen : public ::testing::Test {
protected:
    HDC windowDC(pwtest::Headless& env) {
        env.bindKit();
        return pwState.dc;
    }
};

TEST_F(Screen, TrueColourShowsTheTablesColours) {
    pwtest::Headless env(24, false, 8, 8);
    HDC dc = windowDC(env);
    Dib dib(2, 1, false);
    dib.color(1) = {0x30, 0x20, 0x10, 0};
    dib.at(1, 0) = 1;
    StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 2, 1, dib.pixels.data(), dib.info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(env.shown(7, 7), 0x102030u);
    EXPECT_EQ(env.shown(0, 0), 0u);
}

TEST_F(Screen, SixteenColoursShowTheNearestFixedColour) {
    pwtest::Headless env(4, false, 4, 1);
    HDC dc = windowDC(env);
    Dib dib(4, 1, false);
    const RGBQUAD in[4] = {{0, 0, 250, 0}, {200, 190, 185, 0}, {10, 10, 10, 0}, {0, 120, 130, 0}};
    const uint32_t want[4] = {0xFF0000, 0xC0C0C0, 0x000000, 0x808000};
    for (int i = 0; i < 4; ++i) {
        dib.color(i) = in[i];
        dib.at(i, 0) = static_cast<uint8_t>(i);
    }
    StretchDIBits(dc, 0, 0, 4, 1, 0, 0, 4, 1, dib.pixels.data(), dib.info(), DIB_RGB_COLORS, SRCCOPY);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(env.shown(i, 0), want[i]) << i;
}

TEST_F(Screen, AnimatingAReservedEntryChangesWhatIsShownAtOnce) {
    pwtest::Headless env(8, false, 4, 4);
    HDC dc = windowDC(env);
    Dib dib(1, 1, true);
    dib.at(0, 0) = 100;
    StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 1, 1, dib.pixels.data(), dib.info(), DIB_PAL_COLORS, SRCCOPY);
    const ColorTriple& before = defaultColors[92];
    EXPECT_EQ(env.shown(2, 2), uint32_t(before.red << 16 | before.green << 8 | before.blue));
    int changes = env.screen().paletteChanges;
    PALETTEENTRY next = {12, 34, 56, 0};
    AnimatePalette(env.palette(), 100, 1, &next);
    EXPECT_EQ(env.shown(2, 2), 0x0C2238u);  // no new paste needed
    EXPECT_GT(env.screen().paletteChanges, changes);
    // A static entry is not reserved, so it does not change.
    PALETTEENTRY black = {0, 0, 0, 0};
    AnimatePalette(env.palette(), 255, 1, &black);
    PALETTEENTRY e;
    GetPaletteEntries(env.palette(), 255, 1, &e);
    EXPECT_EQ(e.peRed, 255);
}

struct Clip {
    const char* what;
    int x, y, w, h;           // destination
    int sx, sy, sw, sh;       // source, rows from the bottom as StretchDIBits counts them
    int probeX, probeY;       // a window pixel and the colour index it must show
    int index;                // -1: the window's white stays
};

class Clipping : public ::testing::TestWithParam<Clip> {};

// A 4x4 picture whose pixel (x, y) from the top holds 10 + 4y + x, pasted into a 10x10
// window in ways that reach past the window or past the picture.
TEST_P(Clipping, KeepsEverySideInside) {
    const Clip c = GetParam();
    pwtest::Headless env(24, false, 10, 10);
    env.bindKit();
    Dib dib(4, 4, false);
    for (int i = 0; i < 256; ++i) dib.color(i) = {static_cast<BYTE>(i), 0, 0, 0};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) dib.at(x, y) = static_cast<uint8_t>(10 + 4 * y + x);
    StretchDIBits(pwState.dc, c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, dib.pixels.data(),
                  dib.info(), DIB_RGB_COLORS, SRCCOPY);
    uint32_t want = c.index < 0 ? 0xFFFFFFu : static_cast<uint32_t>(c.index);
    EXPECT_EQ(env.shown(c.probeX, c.probeY), want) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Clipping,
    ::testing::Values(
        Clip{"left of the window", -2, 0, 4, 4, 0, 0, 4, 4, 0, 0, 12},
        Clip{"above the window", 0, -3, 4, 4, 0, 0, 4, 4, 0, 0, 22},
        Clip{"past the right edge", 8, 0, 4, 4, 0, 0, 4, 4, 9, 0, 11},
        Clip{"past the bottom edge", 0, 8, 4, 4, 0, 0, 4, 4, 0, 9, 14},
        Clip{"wholly outside", 20, 20, 4, 4, 0, 0, 4, 4, 0, 0, -1},
        Clip{"source wider than the picture", 0, 0, 8, 4, 0, 0, 8, 4, 5, 0, -1},
        Clip{"source left of the picture", 0, 0, 4, 4, -2, 0, 4, 4, 2, 0, 10},
        Clip{"empty destination", 0, 0, 0, 4, 0, 0, 4, 4, 0, 0, -1},
        Clip{"shrunk by half", 0, 0, 2, 2, 0, 0, 4, 4, 1, 1, 20}),
    [](const auto& p) { return pwtest::wordsAsName(p.param.what); });

}  // namespace
