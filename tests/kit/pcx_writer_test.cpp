// SPDX-License-Identifier: MIT
// The PCX writer: its run-length coding, its header and palette block, the round trip
// through the display, and files that cannot be written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "kit/pcx/pcx_encode.h"
#include "support/headless_env.h"
#include "support/pcx_fixtures.h"
#include "support/test_names.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr size_t kHeader = 128, kBlock = 769;

class PcxWriter : public ::testing::Test {
protected:
    void SetUp() override { env.bindKit(); }
    void TearDown() override { freeBuffer(); }
    void makeBuffer(int w, int h) {
        freeBuffer();
        handle = pwBufferCreate(static_cast<uint16_t>(w), static_cast<uint16_t>(h));
        ASSERT_EQ(pwBufferOpen(handle), 0);
    }
    void freeBuffer() {
        pwBufferClose();
        pwBufferFree(handle);
        handle = -1;
    }
    void setRow(int y, const Bytes& pixels) {
        std::memcpy(pwState.bits + static_cast<size_t>(pwState.maxY - y) * pwState.stride, pixels.data(),
                    pixels.size());
    }
    // The encoded image data of a written file: what lies between header and block.
    static Bytes imageData(const Bytes& file) {
        return Bytes(file.begin() + kHeader, file.end() - kBlock);
    }
    static PcxHeader headerOf(const Bytes& file) {
        PcxHeader h;
        std::memcpy(&h, file.data(), sizeof h);
        return h;
    }
    pwtest::Headless env{8};
    int16_t handle = -1;
};

struct RunCase {
    const char* name;
    Bytes pixels;  // one row
    Bytes data;    // its encoding, pad byte included
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

Bytes repeated(std::initializer_list<std::pair<int, Bytes>> parts) {
    Bytes out;
    for (auto& [times, bytes] : parts)
        for (int i = 0; i < times; ++i) out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

class PcxRunLength : public PcxWriter, public ::testing::WithParamInterface<RunCase> {};

TEST_P(PcxRunLength, EncodesEachLineOnItsOwn) {
    const RunCase& c = GetParam();
    const int w = static_cast<int>(c.pixels.size());
    makeBuffer(w, 2);
    setRow(0, c.pixels);
    setRow(1, c.pixels);
    const std::string path = env.folder.file("runs.pcx");
    ASSERT_EQ(pwMakePcx(0, static_cast<int16_t>(w - 1), 0, 1, path.c_str()), 0);
    const Bytes file = pwtest::readFile(path);
    ASSERT_GT(file.size(), kHeader + kBlock);
    // Two identical lines: runs never join across them.
    Bytes twice = c.data;
    twice.insert(twice.end(), c.data.begin(), c.data.end());
    EXPECT_EQ(imageData(file), twice);
    EXPECT_EQ(headerOf(file).bytesPerLine, (w + 1) & ~1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PcxRunLength,
    ::testing::Values(
        RunCase{"threeHundredTwentyFives", Bytes(320, 5), repeated({{5, {0xFF, 5}}, {1, {0xC5, 5}}})},
        RunCase{"lone200NeedsACount", {1, 200, 2, 3}, {1, 0xC1, 200, 2, 3}},
        RunCase{"lone191StandsAlone", {1, 191, 2, 3}, {1, 191, 2, 3}},
        RunCase{"twoSevens", {7, 7}, {0xC2, 7}},
        // A run that reaches 63 is written at once; the next equal byte starts afresh.
        RunCase{"sixtyThreeAndOneMore", Bytes(64, 9), {0xFF, 9, 9}},
        RunCase{"sixtyThreeAndOneMoreHigh", Bytes(64, 250), {0xFF, 250, 0xC1, 250}},
        // Three pixels: bytesPerLine 4, the pad byte written as 0.
        RunCase{"threeWideWithPad", {4, 4, 4}, {0xC3, 4, 0}},
        RunCase{"threeWidePadJoinsZeros", {6, 0, 0}, {6, 0xC3, 0}}),
    pwtest::NameField{});

// The coding rule written out plainly: the longest run from each byte, at most 63; a
// lone byte below 192 alone, anything else as count and value.
Bytes ruleEncoding(const Bytes& line) {
    Bytes out;
    for (size_t i = 0; i < line.size();) {
        size_t run = 1;
        while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
        if (run > 1 || line[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
    return out;
}

// A written line: the pixels and the pad byte of an odd width.
Bytes plainEncoding(Bytes line) {
    if (line.size() % 2) line.push_back(0);
    return ruleEncoding(line);
}

// Both encoders, whichever of them the writer picks on this machine, on lines of every
// kind: few values (runs everywhere), any value, runs of every length up to past 63.
TEST(PcxLineEncoders, BothFollowTheRuleOnEveryKindOfLine) {
    const uint8_t few[] = {5, 5, 5, 200, 200, 7, 250, 191, 192};
    uint32_t seed = 99;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    std::vector<uint8_t> out(2 * 32768 + 64);
    for (int t = 0; t < 3000; ++t) {
        const size_t length = t == 0 ? 32768 : 1 + next() % 200;
        Bytes line(length);
        for (auto& b : line) b = t % 3 == 0 ? few[next() % sizeof few] : static_cast<uint8_t>(t % 3 == 1 ? next() : 190 + next() % 3);
        if (t % 5 == 0) std::fill(line.begin() + static_cast<ptrdiff_t>(next() % length), line.end(), uint8_t{200});
        // Runs of 1 to 70 anywhere, so that runs open across blocks of sixteen end anywhere.
        if (t % 7 == 6)
            for (size_t at = 0; at < length;) {
                const size_t run = std::min<size_t>(length - at, 1 + next() % 70);
                std::fill_n(line.begin() + static_cast<ptrdiff_t>(at), run, static_cast<uint8_t>(next()));
                at += run;
            }
        const Bytes want = ruleEncoding(line);
        for (auto encode : {encodePcxLineBytewise, encodePcxLineVector}) {
            uint8_t* end = encode(line.data(), static_cast<uint32_t>(length), out.data());
            ASSERT_EQ(Bytes(out.data(), end), want) << "line " << t << " of " << length
                                                    << (encode == encodePcxLineVector ? ", by sixteen" : ", bytewise");
        }
    }
}

TEST_F(PcxWriter, RunsAndHighBytesAnywhereInALongLineFollowTheRule) {
    // Few values, so that runs of every length start at every place in a line, beside
    // lone bytes above and below 192; the widths cover every remainder of 8.
    const uint8_t values[] = {5, 5, 5, 200, 200, 7, 250, 191, 192};
    uint32_t seed = 12345;
    for (int width : {9, 10, 15, 16, 17, 23, 64, 65, 130, 1001}) {
        makeBuffer(width, 24);
        Bytes expected;
        for (int y = 0; y < 24; ++y) {
            Bytes row(static_cast<size_t>(width));
            for (auto& b : row) {
                seed = seed * 1103515245u + 12345u;
                b = values[(seed >> 16) % sizeof values];
            }
            if (y == 23) std::fill(row.begin() + width / 3, row.end(), uint8_t{200});  // one long run
            setRow(y, row);
            const Bytes line = plainEncoding(row);
            expected.insert(expected.end(), line.begin(), line.end());
        }
        const std::string path = env.folder.file("rule.pcx");
        ASSERT_EQ(pwMakePcx(0, static_cast<int16_t>(width - 1), 0, 23, path.c_str()), 0);
        EXPECT_EQ(imageData(pwtest::readFile(path)), expected) << "width " << width;
    }
}

TEST_F(PcxWriter, HeaderDescribesTheRegionAndTheBlockHoldsThePalette) {
    makeBuffer(320, 200);
    const std::string path = env.folder.file("full.pcx");
    ASSERT_EQ(pwMakePcx(0, 319, 0, 199, path.c_str()), 0);
    const Bytes file = pwtest::readFile(path);
    const PcxHeader h = headerOf(file);
    EXPECT_EQ(h.manufacturer, 10);
    EXPECT_EQ(h.version, 5);
    EXPECT_EQ(h.encoding, 1);
    EXPECT_EQ(h.bitsPerPixel, 8);
    EXPECT_EQ(h.planes, 1);
    EXPECT_EQ(h.paletteInfo, 1);
    EXPECT_EQ(h.xMin, 0);
    EXPECT_EQ(h.yMin, 0);
    EXPECT_EQ(h.xMax, 319);
    EXPECT_EQ(h.yMax, 199);
    EXPECT_EQ(h.hRes, 320);
    EXPECT_EQ(h.vRes, 200);
    EXPECT_EQ(h.hScreenSize, 320);
    EXPECT_EQ(h.vScreenSize, 200);
    EXPECT_EQ(h.bytesPerLine, 320);
    EXPECT_EQ(h.reserved, 0);
    for (uint8_t b : Bytes(file.begin() + 16, file.begin() + 64)) ASSERT_EQ(b, 0);
    for (uint8_t b : Bytes(file.begin() + 74, file.begin() + 128)) ASSERT_EQ(b, 0);
    // 200 lines of 320 zeros: five runs of 63 and one of 5, each two bytes.
    EXPECT_EQ(file.size(), kHeader + 200 * 12 + kBlock);
    const size_t block = file.size() - kBlock;
    EXPECT_EQ(file[block], 12);
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = pwState.logPalette.palPalEntry[i];
        ASSERT_EQ(file[block + 1 + 3 * i], e.peRed) << i;
        ASSERT_EQ(file[block + 2 + 3 * i], e.peGreen) << i;
        ASSERT_EQ(file[block + 3 + 3 * i], e.peBlue) << i;
    }
}

TEST_F(PcxWriter, ShowMakeAndShowAgainGiveTheSamePixelsAndColours) {
    // A picture of 256 colours in use, through reduction, out and back in. The width
    // is a multiple of 4: the reduction counts a buffer's extra columns too.
    const int w = 40, h = 16;
    pwtest::PcxFixture f(w, h);
    Bytes pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < f.header.bytesPerLine; ++x) pixels.push_back(static_cast<uint8_t>(y * 16 + x % 16));
    f.lines(pixels).paletteBlock(pwtest::distinctColors());
    makeBuffer(w, h);
    ASSERT_EQ(pwShowPcx(f.save(env.folder.file("in.pcx")).c_str(), PW_AT_CURSOR), 0);
    std::vector<Bytes> rows;
    std::vector<uint32_t> colors;
    for (int y = 0; y < h; ++y) {
        rows.push_back(pwtest::bufferRow(y, w));
        for (uint8_t p : rows.back()) colors.push_back(pwtest::paletteColor(p));
    }
    const std::string made = env.folder.file("made.pcx");
    ASSERT_EQ(pwMakePcx(0, w - 1, 0, h - 1, made.c_str()), 0);
    makeBuffer(w, h);
    ASSERT_EQ(pwShowPcx(made.c_str(), PW_AT_CURSOR), 0);
    size_t i = 0;
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(pwtest::bufferRow(y, w), rows[y]) << y;
        for (uint8_t p : pwtest::bufferRow(y, w)) ASSERT_EQ(pwtest::paletteColor(p), colors[i++]);
    }
}

TEST_F(PcxWriter, ARegionKeepsItsCornerSoItShowsBackInPlace) {
    makeBuffer(8, 6);
    for (int y = 0; y < 6; ++y) {
        Bytes row;
        for (int x = 0; x < 8; ++x) row.push_back(static_cast<uint8_t>(y * 8 + x));
        setRow(y, row);
    }
    const std::string path = env.folder.file("part.pcx");
    ASSERT_EQ(pwMakePcx(3, 5, 2, 4, path.c_str()), 0);
    const PcxHeader h = headerOf(pwtest::readFile(path));
    EXPECT_EQ(h.xMin, 3);
    EXPECT_EQ(h.yMin, 2);
    EXPECT_EQ(h.xMax, 5);
    EXPECT_EQ(h.yMax, 4);
    EXPECT_EQ(h.bytesPerLine, 4);
    EXPECT_EQ(h.hRes, 8);
    EXPECT_EQ(h.vRes, 6);
    makeBuffer(8, 6);
    ASSERT_EQ(pwShowPcx(path.c_str(), PW_KEEP_PALETTE), 0);
    for (int y = 0; y < 6; ++y) {
        Bytes expect(8, 0);
        if (y >= 2 && y <= 4)
            for (int x = 3; x <= 5; ++x) expect[x] = static_cast<uint8_t>(y * 8 + x);
        EXPECT_EQ(pwtest::bufferRow(y, 8), expect) << y;
    }
}

TEST_F(PcxWriter, RefusesWithoutABufferOrAFileOrARegionInsideIt) {
    const std::string path = env.folder.file("never.pcx");
    EXPECT_EQ(pwMakePcx(0, 3, 0, 0, path.c_str()), 1);
    makeBuffer(8, 4);
    EXPECT_EQ(pwMakePcx(0, 3, 0, 0, env.folder.file("no/such/folder.pcx").c_str()), 1);
    for (auto [minx, maxx, miny, maxy] : {std::tuple{0, 8, 0, 3}, std::tuple{0, 7, 0, 4}, std::tuple{-1, 3, 0, 0},
                                          std::tuple{0, 3, -1, 0}, std::tuple{4, 3, 0, 0}, std::tuple{0, 3, 2, 1}})
        EXPECT_EQ(pwMakePcx(static_cast<int16_t>(minx), static_cast<int16_t>(maxx), static_cast<int16_t>(miny),
                            static_cast<int16_t>(maxy), path.c_str()),
                  1)
            << minx << " " << maxx << " " << miny << " " << maxy;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(pwMakePcx(0, 7, 0, 3, nullptr), 1);
}

TEST_F(PcxWriter, AShortWriteFailsAndLeavesTheEarlierFileAsItWas) {
    const std::string path = env.folder.file("kept.pcx");
    std::ofstream(path, std::ios::binary) << "the earlier file";
    makeBuffer(300, 100);
    for (int y = 0; y < 100; ++y) {
        Bytes row(300);
        for (int x = 0; x < 300; ++x) row[x] = static_cast<uint8_t>(x * 7 + y);
        setRow(y, row);
    }
    {
        pwtest::FileSizeLimit limit(5000);
        EXPECT_EQ(pwMakePcx(0, 299, 0, 99, path.c_str()), 1);
    }
    EXPECT_EQ(pwtest::readFile(path), (Bytes{'t', 'h', 'e', ' ', 'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 'f', 'i', 'l', 'e'}));
    // Nothing of the attempt stays behind.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(env.folder.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
    // And without the limit the same call replaces it.
    EXPECT_EQ(pwMakePcx(0, 299, 0, 99, path.c_str()), 0);
    EXPECT_EQ(pwtest::readFile(path)[0], 10);
}

}  // namespace
