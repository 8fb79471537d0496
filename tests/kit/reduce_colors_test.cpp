// SPDX-License-Identifier: MIT
// Colour reduction: which pair merges, who survives, how the run is packed and placed,
// and how the pixels follow.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "support/headless_env.h"

namespace {

struct PixelRun {
    uint8_t index;
    uint32_t pixels;
};

struct Case {
    const char* name;
    uint16_t width, height;
    std::vector<PixelRun> runs;                            // fill the buffer in storage order
    std::map<int, ColorTriple> colors;                // overrides of the starting palette
    uint16_t base;
    int16_t count;
    std::vector<uint8_t> kept;                        // old indices, in their packed order
    std::map<uint8_t, uint8_t> newPixel;              // old index -> pixel after the call
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

ColorTriple startColor(int i) {
    return {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13)};
}

bool same(const ColorTriple& a, const ColorTriple& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

const ColorTriple kBlack{0, 0, 0}, kNear{10, 0, 0}, kFar{100, 0, 0}, kFarNear{110, 0, 0},
    kGrey{200, 200, 200};

class ReduceColors : public ::testing::TestWithParam<Case> {};

TEST_P(ReduceColors, MergesPacksPlacesAndRemaps) {
    const Case& c = GetParam();
    pwtest::Headless env;
    env.bindKit();
    int16_t handle = pwBufferCreate(c.width, c.height);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(pwBufferOpen(handle), 0);

    std::vector<uint8_t> before;
    for (const PixelRun& r : c.runs) before.insert(before.end(), r.pixels, r.index);
    ASSERT_EQ(before.size(), pwState.pixelCount) << "the case must fill the whole buffer";
    std::copy(before.begin(), before.end(), pwState.bits);

    ColorTriple palette[256], original[256];
    for (int i = 0; i < 256; ++i) palette[i] = startColor(i);
    for (auto [i, color] : c.colors) palette[i] = color;
    std::copy(palette, palette + 256, original);

    EXPECT_EQ(pwReduceColors(c.base, c.count, palette), 0);

    size_t n = c.kept.size();
    for (size_t k = 0; k < n; ++k)
        EXPECT_TRUE(same(palette[c.base + k], original[c.kept[k]])) << "entry " << c.base + k;
    // The rest of the run holds what stood at entries n onward of the palette passed in.
    for (int e = static_cast<int>(n); e < c.count; ++e)
        EXPECT_TRUE(same(palette[c.base + e], original[e])) << "entry " << c.base + e;
    for (int e = 0; e < 256; ++e) {
        if (e >= c.base && e < c.base + c.count) continue;
        const ColorTriple expected = c.base ? ColorTriple{0, 0, 0} : original[e];
        EXPECT_TRUE(same(palette[e], expected)) << "entry " << e << " outside the run";
    }
    for (size_t p = 0; p < before.size(); ++p) {
        ASSERT_EQ(pwState.bits[p], c.newPixel.at(before[p])) << "pixel " << p << " was " << int(before[p]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReduceColors,
    ::testing::Values(
        Case{"FewEnoughColoursArePackedButNotMerged", 4, 1, {{200, 1}, {5, 1}, {7, 2}}, {}, 10, 236,
             {5, 7, 200}, {{5, 10}, {7, 11}, {200, 12}}},
        Case{"OneColourGoesToTheBase", 8, 2, {{77, 16}}, {}, 10, 236, {77}, {{77, 10}}},
        // 0 and 1 are the closest; 0 survives, 5 pixels against 3.
        Case{"ClosestPairMergesAndTheMoreUsedSurvives", 4, 5, {{0, 5}, {1, 3}, {2, 12}},
             {{0, kBlack}, {1, kNear}, {2, kGrey}}, 10, 2, {0, 2}, {{0, 10}, {1, 10}, {2, 11}}},
        // After 0 absorbs 1 it counts 9 and beats 2 (7); without the added count 2 would win.
        Case{"MergedCountsAddUp", 4, 4, {{0, 6}, {1, 3}, {2, 7}}, {{0, kBlack}, {1, kNear}, {2, kGrey}},
             10, 1, {0}, {{0, 10}, {1, 10}, {2, 10}}},
        // 1 merged into 0, then 0 into 2: the pixels of 1 follow to 2's place.
        Case{"MergedIndicesFollowTheirSurvivor", 4, 4, {{0, 3}, {1, 2}, {2, 11}},
             {{0, kBlack}, {1, kNear}, {2, kGrey}}, 10, 1, {2}, {{0, 10}, {1, 10}, {2, 10}}},
        Case{"EqualCountsInThePairKeepTheHigherIndex", 4, 4, {{0, 4}, {1, 4}, {2, 4}, {3, 4}},
             {{0, kBlack}, {1, kNear}, {2, kFar}, {3, kFarNear}}, 10, 3, {1, 2, 3},
             {{0, 10}, {1, 10}, {2, 11}, {3, 12}}},
        // (0,1) and (2,3) are equally close; 3 is used less than both of 0 and 1.
        Case{"TieGoesToTheLaterPairWhoseSecondIsUsedLess", 4, 4, {{0, 5}, {1, 5}, {2, 5}, {3, 1}},
             {{0, kBlack}, {1, kNear}, {2, kFar}, {3, kFarNear}}, 10, 3, {0, 1, 2},
             {{0, 10}, {1, 11}, {2, 12}, {3, 12}}},
        // Only the later pair's second member counts: 2 is used least, but 3 is not.
        Case{"TieLooksOnlyAtTheSecondMember", 4, 5, {{0, 5}, {1, 5}, {2, 1}, {3, 9}},
             {{0, kBlack}, {1, kNear}, {2, kFar}, {3, kFarNear}}, 10, 3, {1, 2, 3},
             {{0, 10}, {1, 10}, {2, 11}, {3, 12}}},
        // 3 is used exactly as little as 1: not strictly less, so the first pair stays.
        Case{"TieNeedsAStrictlySmallerCount", 4, 4, {{0, 5}, {1, 3}, {2, 5}, {3, 3}},
             {{0, kBlack}, {1, kNear}, {2, kFar}, {3, kFarNear}}, 10, 3, {0, 2, 3},
             {{0, 10}, {1, 10}, {2, 11}, {3, 12}}},
        // 0 (66000 pixels) absorbs 1 (1000) and stays at 65535, level with 2 (66120), so
        // the higher index 2 survives; counted without the ceiling, 0 would have won.
        Case{"CountsStopAt65535", 512, 260, {{0, 66000}, {1, 1000}, {2, 66120}},
             {{0, kBlack}, {1, kNear}, {2, kGrey}}, 10, 1, {2}, {{0, 10}, {1, 10}, {2, 10}}},
        Case{"BaseZeroMovesAndClearsNothing", 4, 1, {{9, 2}, {3, 2}}, {}, 0, 236, {3, 9},
             {{3, 0}, {9, 1}}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(ReduceColorsWithoutBuffer, ChangesNothing) {
    pwtest::Headless env;
    env.bindKit();
    ColorTriple palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = startColor(i);
    EXPECT_EQ(pwReduceColors(10, 236, palette), 0);
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(same(palette[i], startColor(i))) << i;
}

// All 256 indices in use, reduced to 236: exactly 236 colours stay, each pixel shows the
// colour of the entry its index was merged into, and the survivors are real colours of
// the picture (never averaged).
TEST(ReduceColorsFullPicture, KeepsAtMost236RealColours) {
    pwtest::Headless env;
    env.bindKit();
    ASSERT_EQ(pwBufferOpen(pwBufferCreate(64, 64)), 0);
    for (uint32_t p = 0; p < pwState.pixelCount; ++p) pwState.bits[p] = static_cast<uint8_t>(p * 31 + p / 256);
    std::vector<uint8_t> before(pwState.bits, pwState.bits + pwState.pixelCount);
    ColorTriple palette[256], original[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = original[i] = {static_cast<uint8_t>((i * 97) & 255), static_cast<uint8_t>((i * 53) & 255),
                                    static_cast<uint8_t>((i * 11) & 255)};
    pwReduceColors(10, 236, palette);
    std::vector<bool> seen(256);
    for (uint32_t p = 0; p < pwState.pixelCount; ++p) {
        uint8_t v = pwState.bits[p];
        ASSERT_GE(v, 10);
        ASSERT_LE(v, 245);
        seen[v] = true;
        // The shown colour is some original colour; the pixel's own when it survived.
        bool isOriginal = false;
        for (const ColorTriple& o : original) isOriginal |= same(o, palette[v]);
        ASSERT_TRUE(isOriginal);
    }
    int distinct = 0;
    for (bool s : seen) distinct += s;
    EXPECT_EQ(distinct, 236);
    // A survivor keeps its own pixels: every index still shown as its own colour maps to
    // one place only.
    std::map<uint8_t, uint8_t> firstPlace;
    for (uint32_t p = 0; p < pwState.pixelCount; ++p) {
        auto [it, fresh] = firstPlace.emplace(before[p], pwState.bits[p]);
        ASSERT_EQ(it->second, pwState.bits[p]) << "one old index went to two places";
        (void)fresh;
    }
}

}  // namespace
