// SPDX-License-Identifier: MIT
// A palette chunk changes the translation of pixels that are already in the buffer: every
// pixel the frame keeps, or drew before the chunk, shows through the new translation.
#include <gtest/gtest.h>

#include <array>

#include "support/flic_env.h"

namespace {

using namespace pwtest::flic;

constexpr uint8_t kPicture[8] = {216, 217, 0, 100, 254, 255, 10, 20};

// A 256-colour palette chunk of the grey ramp, entry v = (v, v, v).
Bytes greyRamp() {
    std::vector<uint8_t> rgb;
    for (int v = 0; v < 256; ++v) rgb.insert(rgb.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
    return chunk(4, colors({{0, rgb}}));
}

// Entry 254 made blue: it no longer merges with 255, so the merges of the ramp move down
// and the values from 214 up land elsewhere.
Bytes entry254Blue() { return chunk(4, colors({{254, {0, 0, 255}}})); }

Bytes picture() { return chunk(16, Bytes(std::begin(kPicture), std::end(kPicture))); }

Bytes flic(std::vector<Bytes> frames) {
    return file(header(kFli, static_cast<uint16_t>(frames.size()), 4, 2), frames);
}

class FlicRecolor : public ::testing::Test {
protected:
    FlicRecolor() : kit(4, 2) {}
    // Every pixel shows the picture's value through the translation in force.
    void expectPictureThroughTranslation(const char* when) const {
        for (int p = 0; p < 8; ++p)
            EXPECT_EQ(kit.pixel(p % 4, p / 4), flicRemap[kPicture[p]]) << when << ", pixel " << p;
    }
    pwtest::FlicKit kit;
};

TEST_F(FlicRecolor, PixelsKeptFromTheLastFrameFollowAChangeOfOneEntry) {
    FlicContext ctx = kit.open(flic({frame({greyRamp(), picture()}), frame({entry254Blue()})}));
    ASSERT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
    expectPictureThroughTranslation("first frame");
    std::array<uint8_t, 256> before;
    std::copy(std::begin(flicRemap), std::end(flicRemap), before.begin());
    ASSERT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
    // The change moved the translation of values in the picture that the frame kept.
    EXPECT_NE(flicRemap[216], before[216]);
    EXPECT_EQ(flicRemap[100], before[100]);
    expectPictureThroughTranslation("after the one-entry change");
    pwFlicClose(&ctx);
}

TEST_F(FlicRecolor, PictureDrawnBeforeThePaletteChunkOfItsFrameShowsItsColours) {
    // At start the translation is all 0: without the second pass the picture is all 0.
    FlicContext ctx = kit.open(flic({frame({picture(), greyRamp()})}));
    ASSERT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
    EXPECT_EQ(flicRemap[100], 110);
    expectPictureThroughTranslation("picture, then palette");
    pwFlicClose(&ctx);
}

TEST_F(FlicRecolor, FlicReachingPastTheBufferIsTranslatedAgainOnlyInside) {
    // The flic's top-left at (-1, 1): columns 1 to 3 of its first row land in the buffer's
    // second row, columns 0 to 2; the buffer's last column and first row stay as they were.
    kit.fill(7);
    pwMoveTo(-1, 1);
    FlicContext ctx = kit.open(flic({frame({picture(), greyRamp()})}));
    ASSERT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY | PW_AT_CURSOR), 1);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(kit.pixel(x, 1), flicRemap[kPicture[x + 1]]) << "column " << x;
    EXPECT_EQ(kit.pixel(3, 1), 7);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(kit.pixel(x, 0), 7) << "column " << x;
    pwFlicClose(&ctx);
}

}  // namespace
