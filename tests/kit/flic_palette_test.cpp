// SPDX-License-Identifier: MIT
// The flic player's own palette reduction: which indices merge, where each flic pixel
// value lands, and which colours are loaded at entry 10.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "support/flic_env.h"

namespace {

using Palette = std::array<ColorTriple, 256>;

Palette sameColor() {
    Palette p;
    p.fill({90, 60, 30});
    return p;
}

Palette greyRamp() {
    Palette p;
    for (int v = 0; v < 256; ++v) p[v] = {uint8_t(v), uint8_t(v), uint8_t(v)};
    return p;
}

// The grey ramp, with entry 40 made an exact copy of entry 100: that pair is at
// distance 0, closer than any two neighbours of the ramp.
Palette rampWithDuplicate() {
    Palette p = greyRamp();
    p[40] = p[100];
    return p;
}

// The value written for flic pixel v after the whole ramp is reduced: the highest
// neighbour pairs merge, 254 into 255, 252 into 253, ..., 216 into 217.
int rampTarget(int v) { return v < 216 ? v + 10 : 226 + (v - 216) / 2; }

struct Case {
    const char* name;
    std::function<Palette()> palette;
    uint16_t flags;
    std::function<int(int)> expected;  // flicRemap[v]
};

class FlicReduction : public ::testing::TestWithParam<Case> {};

TEST_P(FlicReduction, MapsEveryValueAndLoadsTheSurvivorsColours) {
    const Case& c = GetParam();
    Palette p = c.palette();
    std::copy(p.begin(), p.end(), flicPalette);
    const ColorTriple* run = reduceFlicPalette(c.flags);
    for (int v = 0; v < 256; ++v) {
        ASSERT_EQ(flicRemap[v], c.expected(v)) << "value " << v;
        // Every pixel value shows the colour of the index it was merged into; with
        // these palettes a survivor's colour is the value's own, or its upper neighbour's.
        if (c.flags & PW_NO_REDUCTION) continue;
        const ColorTriple& shown = run[flicRemap[v] - 10];
        int gap = std::abs(int(shown.red) - int(p[v].red));
        EXPECT_LE(gap, 1) << "value " << v;
    }
    // The step reads the flic palette and never changes it.
    for (int v = 0; v < 256; ++v) {
        ASSERT_EQ(flicPalette[v].red, p[v].red);
        ASSERT_EQ(flicPalette[v].green, p[v].green);
        ASSERT_EQ(flicPalette[v].blue, p[v].blue);
    }
    // With flag 8 the run is the flic's own entries 10 to 245.
    if (c.flags & PW_NO_REDUCTION) {
        for (int k = 0; k < 236; ++k) ASSERT_EQ(run[k].green, p[10 + k].green);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, FlicReduction,
    ::testing::Values(
        // All distances are 0, so the later pair always wins: 254, 253, ..., 235 go,
        // each into 255.
        Case{"AllOneColour", sameColor, 0, [](int v) { return v < 235 ? v + 10 : 245; }},
        Case{"GreyRamp", greyRamp, 0, rampTarget},
        // The duplicate pair goes first, the lower index (40) into the higher (100), so
        // 41 packs down to 40's place. The other 19 merges take the ramp's top pairs.
        Case{"TwoDuplicates", rampWithDuplicate, 0,
             [](int v) {
                 if (v == 40) return 100 - 1 + 10;
                 if (v < 40) return v + 10;
                 if (v < 218) return v - 1 + 10;
                 return 227 + (v - 218) / 2;  // 218 into 219, ..., 254 into 255
             }},
        // Flag 8: no reduction; the identity, and the flic's own entries 10 to 245.
        Case{"NoReduction", greyRamp, PW_NO_REDUCTION, [](int v) { return v; }}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// The reduction as the plain description has it: every pair scanned for each merge.
std::array<uint8_t, 256> plainReduction(const Palette& p) {
    std::array<uint8_t, 256> remap;
    std::array<bool, 256> live;
    live.fill(true);
    for (int v = 0; v < 256; ++v) remap[v] = static_cast<uint8_t>(v);
    auto gap = [](int a, int b) { return uint32_t((a - b) * (a - b)); };
    for (int merges = 0; merges < 20; ++merges) {
        uint32_t best = UINT32_MAX;
        int bi = 0, bj = 0;
        for (int i = 0; i < 255; ++i)
            for (int j = i + 1; j < 256; ++j) {
                if (!live[i] || !live[j]) continue;
                uint32_t d = gap(p[i].red, p[j].red) + gap(p[i].green, p[j].green) + gap(p[i].blue, p[j].blue);
                if (d <= best) best = d, bi = i, bj = j;
            }
        for (auto& r : remap)
            if (r == bi) r = static_cast<uint8_t>(bj);
        live[bi] = false;
    }
    std::array<uint8_t, 256> packed{};
    int n = 0;
    for (int k = 0; k < 256; ++k)
        if (live[k]) packed[k] = static_cast<uint8_t>(n++);
    for (int k = 0; k < 256; ++k) remap[k] = static_cast<uint8_t>(packed[remap[k]] + 10);
    return remap;
}

// Palettes full of ties, against the plain reduction: colours drawn from a few levels
// (many exact duplicates), and distinct points of a lattice in shuffled order, where one
// colour has several partners at the same smallest distance.
TEST(FlicReductionOrder, MatchesTheScanOfEveryPairOnPalettesFullOfTies) {
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 40; ++round) {
        Palette p;
        if (round % 2 == 0) {
            int levels = 2 + round % 7;
            for (auto& c : p)
                c = {uint8_t(next() % levels * 37), uint8_t(next() % levels * 41), uint8_t(next() % levels * 29)};
        } else {
            std::vector<ColorTriple> lattice;
            for (int r = 0; r < 7; ++r)
                for (int g = 0; g < 7; ++g)
                    for (int b = 0; b < 7; ++b) lattice.push_back({uint8_t(r * 20), uint8_t(g * 20), uint8_t(b * 20)});
            for (size_t i = lattice.size() - 1; i > 0; --i) std::swap(lattice[i], lattice[next() % (i + 1)]);
            std::copy(lattice.begin(), lattice.begin() + 256, p.begin());
        }
        std::copy(p.begin(), p.end(), flicPalette);
        reduceFlicPalette(0);
        std::array<uint8_t, 256> expected = plainReduction(p);
        for (int v = 0; v < 256; ++v) ASSERT_EQ(flicRemap[v], expected[v]) << "round " << round << " value " << v;
    }
}

}  // namespace
