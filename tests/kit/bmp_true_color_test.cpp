// SPDX-License-Identifier: MIT
// True-colour BMP files (16, 24 and 32 bits, default channels and bitfields): decoded
// at full colour exactly as Pillow decodes them, then fitted into the palette by the
// quantizer, and the masks this codec refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/bmp/bmp_true_color.h"
#include "support/bmp_fixture.h"
#include "support/bmp_pillow.h"
#include "support/headless_env.h"
#include "support/test_names.h"

namespace {

namespace fs = std::filesystem;
using pwtest::BmpFixture;

uint32_t rgbAt(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }

fs::path corpusBmp(const std::string& name) { return fs::path(pwtest::corpusDir()) / "bmp" / name; }

// The true-colour files of the corpus that Pillow reads.
const char* const kPillowReads[] = {"g/rgb16-565.bmp",    "g/rgb16-565pal.bmp", "g/rgb16.bmp",
                                    "g/rgb24.bmp",        "g/rgb24pal.bmp",     "g/rgb32.bmp",
                                    "misc/hopper.bmp",    "misc/hopper_emboss.bmp", "q/rgb24largepal.bmp",
                                    "q/rgb24lprof.bmp",   "q/rgb24prof.bmp",    "q/rgb32bf-xbgr.bmp",
                                    "q/rgb32fakealpha.bmp"};

TEST(BmpTrueColorCorpus, FullColourDecodeIsPillowsExactly) {
    PW_NEED_CORPUS();
    PW_NEED_PILLOW();
    std::vector<std::string> paths;
    for (const char* name : kPillowReads) paths.push_back(corpusBmp(name).string());
    std::vector<pwtest::PillowPicture> pillow = pwtest::pillowDecode(paths);
    pwtest::Headless env;
    env.bindKit();
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(kPillowReads[i]);
        ASSERT_TRUE(pillow[i].ok);
        FullColorPicture full;
        ASSERT_EQ(decodeBmpFullColor(paths[i].c_str(), full), PW_OK);
        ASSERT_EQ(int(full.width()), pillow[i].width);
        ASSERT_EQ(int(full.height()), pillow[i].height);
        for (uint32_t y = 0; y < full.height(); ++y)
            for (uint32_t x = 0; x < full.width(); ++x)
                ASSERT_EQ(rgbAt(full.rowFromTop(y) + 3 * x), pillow[i].at(int(x), int(y))) << "at " << x << "," << y;
    }
}


// A 3 x 2 picture of the given depth and header whose pixel data is stored as given,
// with masks (red, green, blue and, when there are four, alpha) after the 40-byte part
// of the header when the compression field asks for bitfields.
struct Layout {
    const char* name;
    uint16_t bits;
    uint16_t headerSize;
    uint32_t compression;
    std::vector<uint32_t> masks;
    std::vector<uint8_t> row;  // one stored row (padding included), used for both rows
};

std::vector<uint8_t> fileOf(const Layout& l, int height = 2) {
    BmpFixture f;
    f.width = 3;
    f.height = height;
    f.bitsPerPixel = l.bits;
    f.compression = l.compression;
    f.headerSize = l.headerSize;
    const uint32_t inHeader = l.headerSize > 40 ? l.headerSize - 40u : 0u;
    f.gap = uint32_t(4 * l.masks.size()) > inHeader ? uint32_t(4 * l.masks.size()) - inHeader : 0;
    for (int k = 0; k < std::abs(height); ++k) f.stored.insert(f.stored.end(), l.row.begin(), l.row.end());
    std::vector<uint8_t> bytes = f.bytes();
    for (size_t k = 0; k < l.masks.size(); ++k)
        for (int b = 0; b < 4; ++b) bytes[54 + 4 * k + size_t(b)] = uint8_t(l.masks[k] >> (8 * b));
    return bytes;
}

class BmpTrueColorLayouts : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override { env.bindKit(); }
    pwtest::Headless env;
};

// Each row holds red, green and blue at their fullest, then a mixed colour whose
// expected value is in its case's name.
TEST_P(BmpTrueColorLayouts, DecodeRedGreenBlueAndAMix) {
    const Layout& l = GetParam();
    const std::string path = env.folder.file("t.bmp");
    pwtest::writeBytes(path, fileOf(l));
    FullColorPicture full;
    ASSERT_EQ(decodeBmpFullColor(path.c_str(), full), PW_OK);
    ASSERT_EQ(full.width(), 3u);
    ASSERT_EQ(full.height(), 2u);
    const std::string mix = std::string(l.name).substr(std::string(l.name).rfind(' ') + 1);
    for (uint32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(rgbAt(full.rowFromTop(y)), 0xFF0000u) << "row " << y;
        EXPECT_EQ(rgbAt(full.rowFromTop(y) + 3), 0x00FF00u) << "row " << y;
        EXPECT_EQ(rgbAt(full.rowFromTop(y) + 6), std::stoul(mix, nullptr, 16)) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BmpTrueColorLayouts,
    ::testing::Values(
        // 5-5-5: 0x7C00 red, 0x03E0 green; then red 16, green 8, blue 31 of 31.
        Layout{"16 bits 5 5 5 gives 8341FF", 16, 40, 0, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x41, 0, 0}},
        // 5-6-5 bitfields: green has 6 bits, 33 of 63 is 133.
        Layout{"16 bits 5 6 5 gives 0085FF", 16, 40, 3, {0xF800, 0x07E0, 0x001F},
               {0x00, 0xF8, 0xE0, 0x07, 0x3F, 0x04, 0, 0}},
        // 4-4-4 with an alpha mask in a version 5 header: alpha is dropped.
        Layout{"16 bits 4 4 4 4 in a version 5 header gives 112233", 16, 124, 3, {0x0F00, 0x00F0, 0x000F, 0xF000},
               {0x00, 0xFF, 0xF0, 0xF0, 0x23, 0x01, 0, 0}},
        Layout{"24 bits gives 123456", 24, 40, 0, {}, {0, 0, 255, 0, 255, 0, 0x56, 0x34, 0x12, 0, 0, 0}},
        Layout{"32 bits gives 123456", 32, 40, 0, {}, {0, 0, 255, 7, 0, 255, 0, 7, 0x56, 0x34, 0x12, 7}},
        // Red in the low byte, as some programs write them.
        Layout{"32 bits X B G R in a version 4 header gives 123456", 32, 108, 3, {0xFF, 0xFF00, 0xFF0000},
               {255, 0, 0, 0, 0, 255, 0, 0, 0x12, 0x34, 0x56, 0}},
        // Alpha bitfields (compression 6) in a 40-byte header: four masks follow it.
        Layout{"32 bits with alpha bitfields gives 123456", 32, 40, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
               {0, 0, 255, 0x80, 0, 255, 0, 0x80, 0x56, 0x34, 0x12, 0x80}},
        // Ten bits a channel: the top eight of each count.
        Layout{"32 bits 10 10 10 gives 123456", 32, 40, 3, {0x3FF00000, 0xFFC00, 0x3FF},
               {0, 0, 0xF0, 0x3F, 0, 0xFC, 0x0F, 0, 0x58, 0x41, 0x83, 0x04}}),
    pwtest::NameField{});

class BmpTrueColor : public ::testing::Test {
protected:
    void SetUp() override { env.bindKit(); }
    // Shows the bytes in a fresh w x h buffer filled with 0xEE.
    int16_t show(const std::vector<uint8_t>& bytes, int w, int h, uint16_t flags = 0) {
        const std::string path = env.folder.file("t.bmp");
        pwtest::writeBytes(path, bytes);
        EXPECT_EQ(pwBufferOpen(pwBufferCreate(uint16_t(w), uint16_t(h))), 0);
        pwBufferColors();
        std::fill(pwState.bits, pwState.bits + pwState.pixelCount, 0xEE);
        return pwShowBmp(path.c_str(), flags);
    }
    void drop() {
        pwBufferClose();
        pwBufferFree(0);
    }
    pwtest::Headless env;
};

// Masks that cannot describe a pixel are refused before anything is drawn.
TEST_F(BmpTrueColor, MasksThatDescribeNoPixelAreRefused) {
    const std::vector<uint8_t> row16 = {1, 2, 3, 4, 5, 6, 0, 0}, row32(12, 9);
    const Layout cases[] = {
        {"a mask of zero", 16, 40, 3, {0xF800, 0, 0x1F}, row16},
        {"overlapping masks", 16, 40, 3, {0xF800, 0x0FE0, 0x1F}, row16},
        {"a mask wider than the pixel", 16, 40, 3, {0x1F800, 0x7E0, 0x1F}, row16},
        {"a mask of two runs", 32, 40, 3, {0xFF00FF, 0xFF00, 0xFF000000}, row32},
        {"an alpha mask over green", 32, 124, 3, {0xFF0000, 0xFF00, 0xFF, 0xFFFF000000 >> 8}, row32},
        {"bitfields at 24 bits", 24, 40, 3, {0xFF0000, 0xFF00, 0xFF}, std::vector<uint8_t>(12, 9)},
    };
    for (const Layout& c : cases) {
        EXPECT_EQ(show(fileOf(c), 4, 2), PW_SHOW_UNSUPPORTED) << c.name;
        for (uint32_t p = 0; p < pwState.pixelCount; ++p) ASSERT_EQ(pwState.bits[p], 0xEE) << c.name;
        drop();
    }
}

// 24-bit rows of every width up to past a few steps of four pixels, stored bottom-up and
// top-down: every pixel comes out as stored, and no row reaches into another.
TEST_F(BmpTrueColor, EveryWidthOf24BitRowsDecodesEachPixelInPlace) {
    const std::string path = env.folder.file("w.bmp");
    for (int width = 1; width <= 40; ++width)
        for (const int height : {3, -3}) {
            auto stored = [](int x, int row, int c) { return uint8_t(x * 7 + row * 61 + c * 101); };
            BmpFixture f;
            f.width = width;
            f.height = height;
            f.bitsPerPixel = 24;
            for (int row = 0; row < 3; ++row) {
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c) f.stored.push_back(stored(x, row, c));
                while (f.stored.size() % 4) f.stored.push_back(0xEE);
            }
            pwtest::writeBytes(path, f.bytes());
            FullColorPicture full;
            ASSERT_EQ(decodeBmpFullColor(path.c_str(), full), PW_OK) << width;
            for (int row = 0; row < 3; ++row) {
                const uint8_t* out = height > 0 ? full.rowFromBottom(uint32_t(row)) : full.rowFromTop(uint32_t(row));
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(out[3 * x + c], stored(x, row, 2 - c))
                            << width << " wide, height " << height << ", row " << row << ", x " << x << ", channel " << c;
            }
        }
}

// A picture of few colours keeps each of them exactly, from palette entry 10 on;
// rows come bottom row first, or top row first with a negative height, and only the
// part inside the buffer is drawn.
TEST_F(BmpTrueColor, FewColoursShowExactlyWhereverThePictureLands) {
    const Layout l{"24 bits", 24, 40, 0, {}, {0, 0, 255, 0, 255, 0, 0x56, 0x34, 0x12, 0, 0, 0}};
    for (int height : {2, -2}) {
        std::vector<uint8_t> bytes = fileOf(l, height);
        // The last stored row's last pixel (before 3 bytes of padding) becomes blue.
        bytes[bytes.size() - 6] = 0xFF;
        bytes[bytes.size() - 5] = bytes[bytes.size() - 4] = 0;
        const bool topDown = height < 0;
        ASSERT_EQ(show(bytes, 4, 2), PW_OK);
        const uint32_t last = topDown ? 0x0000FFu : 0x123456u, firstRow = topDown ? 0x123456u : 0x0000FFu;
        EXPECT_EQ(pwtest::bufferColor(0, 0), 0xFF0000u);
        EXPECT_EQ(pwtest::bufferColor(1, 1), 0x00FF00u);
        EXPECT_EQ(pwtest::bufferColor(2, 0), firstRow) << "height " << height;
        EXPECT_EQ(pwtest::bufferColor(2, 1), last) << "height " << height;
        EXPECT_EQ(pwtest::bufferPixel(3, 0), 0xEE);
        std::set<uint8_t> values;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) values.insert(pwtest::bufferPixel(x, y));
        EXPECT_EQ(values.size(), 4u);
        EXPECT_GE(*values.begin(), 10);
        EXPECT_LE(*values.rbegin(), 13);
        drop();
        // At the cursor, past the buffer's top-left corner: only column 2 of row 1 shows.
        pwState.cursorX = -2;
        pwState.cursorY = -1;
        ASSERT_EQ(show(bytes, 4, 2, PW_AT_CURSOR), PW_OK);
        EXPECT_EQ(pwtest::bufferColor(0, 0), last) << "height " << height;
        EXPECT_EQ(pwtest::bufferPixel(1, 0), 0xEE);
        EXPECT_EQ(pwtest::bufferPixel(0, 1), 0xEE);
        drop();
        pwState.cursorX = pwState.cursorY = 0;
    }
}

// Rows that the file no longer holds are black; the rows it holds are drawn.
TEST_F(BmpTrueColor, ACutShortFileShowsWhatItHoldsAndBlackBeyond) {
    const Layout l{"24 bits", 24, 40, 0, {}, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}};
    std::vector<uint8_t> bytes = fileOf(l, 4);
    bytes.resize(bytes.size() - 12 - 6);  // one row and a half are missing at the top
    ASSERT_EQ(show(bytes, 3, 4), PW_OK);
    for (int y : {2, 3}) EXPECT_EQ(pwtest::bufferColor(2, y), 0x0000FFu) << y;
    EXPECT_EQ(pwtest::bufferColor(0, 1), 0xFF0000u);
    EXPECT_EQ(pwtest::bufferColor(2, 1), 0u);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(pwtest::bufferColor(x, 0), 0u) << x;
    drop();
}

constexpr uint32_t kThree[] = {0xFF0000, 0x00FF00, 0x123456};

// Without reduction the fitted colours are the picture's own table for the exact
// writers; keeping the palette maps them to the nearest of what entries 10 to 245 hold.
TEST_F(BmpTrueColor, TheFlagsGiveTheOwnTableOrTheNearestEntries) {
    const Layout l{"24 bits", 24, 40, 0, {}, {0, 0, 255, 0, 255, 0, 0x56, 0x34, 0x12, 0, 0, 0}};
    ASSERT_EQ(show(fileOf(l), 3, 2, PW_NO_REDUCTION), PW_OK);
    PwColorTable table{};
    ASSERT_EQ(pwShownColors(&table), PW_OK);
    EXPECT_EQ(table.first, 0);
    EXPECT_EQ(table.count, 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const ColorTriple& c = table.colors[pwtest::bufferPixel(x, y)];
            EXPECT_EQ(rgbAt(&c.red), kThree[x]) << x << "," << y;
        }
    drop();

    PALETTEENTRY before[256];
    std::copy(std::begin(pwState.logPalette.palPalEntry), std::end(pwState.logPalette.palPalEntry), before);
    ASSERT_EQ(show(fileOf(l), 3, 2, PW_KEEP_PALETTE), PW_OK);
    EXPECT_EQ(std::memcmp(before, pwState.logPalette.palPalEntry, sizeof before), 0);
    EXPECT_NE(pwShownColors(&table), PW_OK);
    for (int x = 0; x < 3; ++x) {
        const uint8_t v = pwtest::bufferPixel(x, 0);
        EXPECT_GE(v, 10);
        EXPECT_LE(v, 245);
        // The nearest entry: none of 10 to 245 lies closer to the true colour.
        const uint32_t want = kThree[x];
        auto dist = [want](const PALETTEENTRY& e) {
            const int dr = e.peRed - int(want >> 16), dg = e.peGreen - int((want >> 8) & 255),
                      db = e.peBlue - int(want & 255);
            return dr * dr + dg * dg + db * db;
        };
        for (int e = 10; e < 246; ++e) ASSERT_LE(dist(before[v]), dist(before[e])) << x << " vs entry " << e;
    }
    drop();
}

// Pillow refuses these masks; each file stores the picture of a sibling it reads,
// within the precision of the file's fields (a field of n bits is within 255 / (2^n - 1)
// of the 8-bit value, rounding down), pixel by pixel: 10 bits a channel, the
// 52 and 56-byte headers, a version 5 header with alpha, alpha bitfields, and 4-4-4-4.
TEST(BmpTrueColorCorpus, FilesPillowRefusesMatchTheirSiblingsWithinTheirPrecision) {
    PW_NEED_CORPUS();
    pwtest::Headless env;
    env.bindKit();
    struct Case {
        const char* name;
        const char* sibling;
        int tolerance;
    } cases[] = {{"g/rgb32bf.bmp", "g/rgb24.bmp", 0},         {"q/rgb32-111110.bmp", "g/rgb24.bmp", 1},
                 {"q/rgb32h52.bmp", "g/rgb24.bmp", 0},        {"q/rgba32h56.bmp", "q/rgba32.bmp", 0},
                 {"q/rgba32abf.bmp", "q/rgba32.bmp", 0},     {"q/rgba16-4444.bmp", "q/rgba32.bmp", 17},
                 {"q/rgba32.bmp", "g/rgb32.bmp", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FullColorPicture ours, sibling;
        ASSERT_EQ(decodeBmpFullColor(corpusBmp(c.name).c_str(), ours), PW_OK);
        ASSERT_EQ(decodeBmpFullColor(corpusBmp(c.sibling).c_str(), sibling), PW_OK);
        ASSERT_EQ(ours.width(), sibling.width());
        ASSERT_EQ(ours.height(), sibling.height());
        if (c.tolerance < 0) continue;  // the same size is all: its picture is another one
        for (uint32_t y = 0; y < ours.height(); ++y)
            for (uint32_t i = 0; i < 3 * ours.width(); ++i)
                ASSERT_LE(std::abs(int(ours.rowFromTop(y)[i]) - int(sibling.rowFromTop(y)[i])), c.tolerance)
                    << "at " << i / 3 << "," << y;
    }
}

}  // namespace
