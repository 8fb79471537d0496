// SPDX-License-Identifier: MIT
// What a program asks of a PCX file before showing it: the header, the corners, the
// colours; and the graphics cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "support/headless_env.h"
#include "support/pcx_fixtures.h"
#include "support/test_names.h"

namespace {

using pwtest::PcxFixture;

// Googletest builds a new fixture object for each test, so no file or cursor position set through
// env is carried from one test to the next by this class.
class PcxQueries : public ::testing::Test {
protected:
    void SetUp() override { env.bindKit(); }
    std::string save(const PcxFixture& f, const char* name = "q.pcx") { return f.save(env.folder.file(name)); }
    // Writes bytes as given, so a test can cut a file short or spoil one byte. The stream is a
    // temporary that closes at the end of its statement, so the file is complete before its path
    // is returned.
    std::string saveBytes(std::vector<uint8_t> bytes, const char* name) {
        std::string path = env.folder.file(name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    pwtest::Headless env{8};
};

TEST_F(PcxQueries, HeaderIsReadOrRefused) {
    PcxHeader h{};
    EXPECT_EQ(pwPcxHeader(env.folder.file("absent.pcx").c_str(), &h), -1);
    PcxFixture f(320, 200, 8, 1, 5, 100, 50);
    EXPECT_EQ(pwPcxHeader(save(f).c_str(), &h), 0);
    EXPECT_EQ(std::memcmp(&h, &f.header, sizeof h), 0);
    // Exactly 128 bytes is enough; 127 is not, nor a first byte other than 10.
    std::vector<uint8_t> bytes = PcxFixture(4, 4).bytes();
    EXPECT_EQ(pwPcxHeader(saveBytes(bytes, "128.pcx").c_str(), &h), 0);
    bytes.resize(127);
    EXPECT_EQ(pwPcxHeader(saveBytes(bytes, "127.pcx").c_str(), &h), -2);
    f.header.manufacturer = 0x0B;
    EXPECT_EQ(pwPcxHeader(save(f, "not.pcx").c_str(), &h), -2);
    // Checked after the refusals as well as the successes: neither may leave a file open in the
    // shared state.
    EXPECT_EQ(pwState.file, HFILE_ERROR);
}

TEST_F(PcxQueries, ExtentsComeInTheKitsOrder) {
    PcxFixture f(320, 200, 8, 1, 5, 100, 50);
    int16_t minx = 0, maxx = 0, miny = 0, maxy = 0;
    EXPECT_EQ(pwPcxExtents(&f.header, &minx, &maxx, &miny, &maxy), 0);
    EXPECT_EQ(minx, 100);
    // The ends are inclusive: 100 + 320 - 1 = 419 across, and 50 + 200 - 1 = 249 down.
    EXPECT_EQ(maxx, 419);
    EXPECT_EQ(miny, 50);
    EXPECT_EQ(maxy, 249);
    // Signed: a window can start left of zero.
    f.header.xMin = -5;
    pwPcxExtents(&f.header, &minx, &maxx, &miny, &maxy);
    EXPECT_EQ(minx, -5);
    f.header.manufacturer = 9;
    // The status stays 0 for a header that is not PCX; only the four values of -1 tell. A lone -1
    // can also be a real edge, since edges are signed.
    EXPECT_EQ(pwPcxExtents(&f.header, &minx, &maxx, &miny, &maxy), 0);
    EXPECT_EQ(minx, -1);
    EXPECT_EQ(maxx, -1);
    EXPECT_EQ(miny, -1);
    EXPECT_EQ(maxy, -1);
}

TEST_F(PcxQueries, MoveToStoresAnyPlaceUnchanged) {
    // The last pair holds the limits of int16_t, so clamping to the buffer would show here.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{-7, 12}, std::pair{-32768, 32767}}) {
        EXPECT_EQ(pwMoveTo(static_cast<int16_t>(x), static_cast<int16_t>(y)), 0);
        EXPECT_EQ(pwState.cursorX, x);
        EXPECT_EQ(pwState.cursorY, y);
    }
}

// One file to build and the number of colours expected from it; marker goes unused when block is
// false.
struct PaletteCase {
    const char* name;
    int version;
    bool block;
    uint8_t marker;
    int16_t count;
};
void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }

class PcxPaletteQuery : public PcxQueries, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(PcxPaletteQuery, GivesTheBlockOrTheHeaderColours) {
    const PaletteCase& c = GetParam();
    PcxFixture f(4, 1, 8, 1, c.version);
    f.lines({1, 2, 3, 4});
    if (c.block) f.paletteBlock(pwtest::distinctColors(), c.marker);
    ColorTriple colors[256]{};
    // An assertion that ends the test, because the loop below takes count as the number of entries
    // filled.
    ASSERT_EQ(pwPcxPalette(save(f).c_str(), colors), c.count);
    const auto expect = pwtest::distinctColors();
    for (int i = 0; i < c.count; ++i) {
        // The count also tells the source: 256 colours come from the block, 16 from the header. In
        // the case "three" the block is present, yet the header's colours must come back.
        const ColorTriple& want = c.count == 256 ? expect[i] : f.header.palette16[i];
        ASSERT_EQ(std::memcmp(&colors[i], &want, 3), 0) << i;
    }
    EXPECT_EQ(pwState.file, HFILE_ERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, PcxPaletteQuery,
    ::testing::Values(PaletteCase{"five", 5, true, 12, 256},
                      // Unlike the display, any version from 5 on looks for the block.
                      PaletteCase{"six", 6, true, 12, 256},
                      PaletteCase{"three", 3, true, 12, 16},
                      // The version is signed: 128 and up count as below 5.
                      PaletteCase{"oneHundredTwentyEight", 128, true, 12, 16},
                      PaletteCase{"unmarked", 5, true, 0, 16},
                      PaletteCase{"noBlock", 5, false, 12, 16}),
    pwtest::NameField{});

TEST_F(PcxQueries, PaletteOfAHeaderOnlyFileAndOfWhatIsNotPcx) {
    ColorTriple colors[256];
    std::vector<uint8_t> bytes = PcxFixture(4, 4, 8, 1, 5).bytes();
    // Version 5 asks for the block, but these 128 bytes end with the header, so its 16 colours are
    // the answer.
    EXPECT_EQ(pwPcxPalette(saveBytes(bytes, "only.pcx").c_str(), colors), 16);
    bytes[0] = 0;
    EXPECT_EQ(pwPcxPalette(saveBytes(bytes, "zero.pcx").c_str(), colors), -2);
    bytes.resize(100);
    // The first byte is made valid again, leaving the length of 100 as the only ground for
    // refusal.
    bytes[0] = 10;
    EXPECT_EQ(pwPcxPalette(saveBytes(bytes, "short.pcx").c_str(), colors), -2);
    // An absent file gives -1, apart from the -2 of one that opens but is not PCX.
    EXPECT_EQ(pwPcxPalette(env.folder.file("absent.pcx").c_str(), colors), -1);
}

}  // namespace
