// SPDX-License-Identifier: MIT
// Each sub-chunk type on small hand-made flics, decoded into an 8x6 buffer that starts
// filled with 0xEE, so that every pixel a chunk must not touch shows it did not.
#include <gtest/gtest.h>

#include "support/flic_env.h"

namespace {

using namespace pwtest::flic;

constexpr uint8_t kUntouched = 0xEE;
constexpr uint8_t U = kUntouched;

class FlicChunk : public ::testing::Test {
protected:
    FlicChunk() : kit(8, 6) {
        kit.fill(kUntouched);
        pwtest::identityRemap();
    }

    // Decodes one frame of these sub-chunks from a flic of the given size.
    int16_t decode(std::vector<Bytes> subChunks, uint16_t width = 8, uint16_t height = 6,
                   uint16_t flags = 0) {
        FlicContext ctx = kit.open(file(header(kFli, 1, width, height), {frame(subChunks)}));
        int16_t frames = pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY | flags);
        pwFlicClose(&ctx);
        return frames;
    }

    std::vector<uint8_t> row(int y) const {
        std::vector<uint8_t> r;
        for (int x = 0; x < 8; ++x) r.push_back(kit.pixel(x, y));
        return r;
    }

    pwtest::FlicKit kit;
};

using Row = std::vector<uint8_t>;

TEST_F(FlicChunk, PalettePacketsSkipFromTheEndOfTheLastPacket) {
    std::vector<uint8_t> sixteen, two = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 16; ++i) sixteen.insert(sixteen.end(), {uint8_t(i + 1), 200, 100});
    ASSERT_EQ(decode({chunk(4, colors({{0, sixteen}, {4, two}}))}, 8, 6, PW_NO_REDUCTION), 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(flicPalette[i].red, i + 1) << i;
    for (int i = 16; i < 20; ++i) EXPECT_EQ(flicPalette[i].green, 0) << i;  // skipped
    EXPECT_EQ(flicPalette[20].red, 1);
    EXPECT_EQ(flicPalette[21].blue, 6);
    EXPECT_EQ(flicPalette[22].red, 0);
    // Flag 8 loads the flic's own entries 10 to 245 as they stand.
    EXPECT_EQ(pwState.logPalette.palPalEntry[15].peRed, 16);
    EXPECT_EQ(pwState.logPalette.palPalEntry[20].peGreen, 2);
}

TEST_F(FlicChunk, SixBitPaletteOfCountZeroSetsAll256Scaled) {
    // One packet, skip 0, count 0 (256 colours); component v is v x 255 / 63, the two
    // upper bits ignored.
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 256; ++i) rgb.insert(rgb.end(), {uint8_t(i & 0x3F), 0x7F, uint8_t(i >> 2)});
    ASSERT_EQ(decode({chunk(11, colors({{0, rgb}}))}, 8, 6, PW_NO_REDUCTION), 1);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(flicPalette[i].red, (i & 0x3F) * 255 / 63) << i;
        ASSERT_EQ(flicPalette[i].green, 255) << i;  // 0x7F reads as 0x3F
        ASSERT_EQ(flicPalette[i].blue, (i >> 2) * 255 / 63) << i;
    }
    EXPECT_EQ(flicPalette[1].red, 4);
    EXPECT_EQ(flicPalette[32].red, 129);
    EXPECT_EQ(flicPalette[63].red, 255);
}

TEST_F(FlicChunk, PaletteChunkWithoutPacketsStillReducesAndLoads) {
    for (int i = 0; i < 256; ++i) flicPalette[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    Bytes none;
    put16(none, 0);
    ASSERT_EQ(decode({chunk(4, none)}), 1);
    EXPECT_EQ(flicPalette[7].red, 7);        // no colour changed
    EXPECT_EQ(flicRemap[255], 245);          // but the whole palette was reduced again
    EXPECT_EQ(flicRemap[0], 10);
}

TEST_F(FlicChunk, WordDeltaSkipsLinesWritesTheLastPixelAndUnpacksPairs) {
    Bytes d;
    put16(d, 2);       // two lines
    put16(d, 0xFFFE);  // skip two lines: row 2 is next
    put16(d, 0x8005);  // last pixel of row 2 is 5; no line used up
    put16(d, 2);       // row 2: two packets
    d += Bytes{1, 2, 1, 2, 3, 4};  // skip 1, copy 2 pairs
    d += Bytes{0, 0xFF, 7, 8};     // skip 0, one pair written once (-1)
    put16(d, 1);       // row 3: one packet
    d += Bytes{0, 0xFD, 9, 10};    // the pair 9, 10 three times
    ASSERT_EQ(decode({chunk(7, d)}), 1);
    EXPECT_EQ(row(0), Row(8, U));
    EXPECT_EQ(row(1), Row(8, U));
    EXPECT_EQ(row(2), (Row{U, 1, 2, 3, 4, 7, 8, 5}));
    EXPECT_EQ(row(3), (Row{9, 10, 9, 10, 9, 10, U, U}));
    EXPECT_EQ(row(4), Row(8, U));
}

TEST_F(FlicChunk, WordDeltaLastPixelIsTheFlicsLastColumn) {
    Bytes d;
    put16(d, 1);
    put16(d, 0x8005);
    put16(d, 0);  // row 0: no packets
    ASSERT_EQ(decode({chunk(7, d)}, 5, 6), 1);
    EXPECT_EQ(row(0), (Row{U, U, U, U, 5, U, U, U}));
}

TEST_F(FlicChunk, ByteDeltaCopiesAndRepeatsFromItsFirstLine) {
    Bytes d;
    put16(d, 1);  // first line
    put16(d, 3);  // three lines
    d += Bytes{2, 2, 2, 5, 6, 1, 0xFD, 7};  // two packets: skip 2 copy [5 6]; skip 1, 7 x3
    d += Bytes{0};                          // a line with no packets stays as it was
    d += Bytes{1, 6, 0xFB, 3};              // skip 6, 3 five times: only two columns exist
    ASSERT_EQ(decode({chunk(12, d)}), 1);
    EXPECT_EQ(row(0), Row(8, U));
    EXPECT_EQ(row(1), (Row{U, U, 5, 6, U, 7, 7, 7}));
    // Row 2 also shows that the run did not go on into the row that follows row 3 in
    // the bottom-up memory.
    EXPECT_EQ(row(2), Row(8, U));
    EXPECT_EQ(row(3), (Row{U, U, U, U, U, U, 3, 3}));
    EXPECT_EQ(row(4), Row(8, U));
}

TEST_F(FlicChunk, BlackFillsTheFlicRectangleWithTheTranslationOfZero) {
    flicRemap[0] = 42;
    ASSERT_EQ(decode({chunk(13, {})}, 6, 4), 1);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(row(y), (Row{42, 42, 42, 42, 42, 42, U, U})) << y;
    EXPECT_EQ(row(4), Row(8, U));
}

TEST_F(FlicChunk, ByteRunDropsWhatTheLastRunPutsPastTheWidth) {
    Bytes d;
    for (int y = 0; y < 2; ++y) {
        d += Bytes{9};              // packet count: not used
        d += Bytes{4, uint8_t(y)};  // y four times
        d += Bytes{0xFE, 7, 8};     // copy two bytes
        d += Bytes{3, 5};           // 5 three times: one fits, two spill past the width
    }
    ASSERT_EQ(decode({chunk(15, d)}, 7, 2), 1);
    EXPECT_EQ(row(0), (Row{0, 0, 0, 0, 7, 8, 5, U}));
    EXPECT_EQ(row(1), (Row{1, 1, 1, 1, 7, 8, 5, U}));
    EXPECT_EQ(row(2), Row(8, U));
}

TEST_F(FlicChunk, LiteralCopiesEveryRowThroughTheTranslation) {
    for (int v = 0; v < 256; ++v) flicRemap[v] = static_cast<uint8_t>(255 - v);
    Bytes d;
    for (int i = 0; i < 3 * 2; ++i) d.push_back(static_cast<uint8_t>(i));
    ASSERT_EQ(decode({chunk(16, d)}, 3, 2), 1);
    EXPECT_EQ(row(0), (Row{255, 254, 253, U, U, U, U, U}));
    EXPECT_EQ(row(1), (Row{252, 251, 250, U, U, U, U, U}));
}

// A flic placed at the graphics cursor: only the pixels inside the buffer change, on all
// four sides.
TEST_F(FlicChunk, AtTheCursorOnlyPixelsInsideTheBufferChange) {
    struct Place {
        int16_t x, y;
    };
    for (Place at : {Place{6, 4}, Place{-2, -1}}) {
        kit.fill(U);
        pwState.cursorX = at.x;
        pwState.cursorY = at.y;
        Bytes d(4 * 3, 1);
        ASSERT_EQ(decode({chunk(16, d)}, 4, 3, PW_AT_CURSOR), 1);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                bool inside = x >= at.x && x < at.x + 4 && y >= at.y && y < at.y + 3;
                EXPECT_EQ(kit.pixel(x, y), inside ? 1 : U) << at.x << "," << at.y << ": " << x << "," << y;
            }
    }
}

}  // namespace
