// SPDX-License-Identifier: MIT
// Writing BMP files: the exact layouts of the three depths, the packing of pixels,
// refusals that leave an earlier file alone, failed writes, and show-then-make round trips.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "support/bmp_fixture.h"
#include "support/headless_env.h"

namespace {

using pwtest::BmpFixture;
using pwtest::le16At;
using pwtest::le32At;

class BmpMake : public ::testing::Test {
protected:
    void SetUp() override { env.bindKit(); }
    void openBuffer(int w, int h) {
        ASSERT_EQ(pwBufferOpen(pwBufferCreate(uint16_t(w), uint16_t(h))), 0);
        pwBufferColors();
    }
    void setPixel(int x, int y, uint8_t v) { pwState.bits[size_t(pwState.maxY - y) * pwState.stride + size_t(x)] = v; }
    std::string path(const std::string& name = "out.bmp") { return env.folder.file(name); }
    // Only the written file is in the folder: no temporary file was left behind.
    size_t filesInFolder() {
        size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(env.folder.path())) n += e.is_regular_file();
        return n;
    }
    pwtest::Headless env;
};

TEST_F(BmpMake, WritesTheExactLayoutOfEachDepth) {
    struct Case {
        int16_t colors;
        uint16_t bits;
        uint32_t padded, offset, fileSize, firstEntry, entries;
    } cases[] = {{256, 8, 12, 1078, 1138, 0, 256}, {16, 4, 8, 118, 158, 10, 16}, {2, 1, 4, 62, 82, 10, 2}};
    openBuffer(12, 6);
    // Pixel (x, y) = 10 + (x + 2y) % 16 within the region 0..9 x 0..4.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) setPixel(x, y, uint8_t(10 + (x + 2 * y) % 16));
    for (const Case& c : cases) {
        ASSERT_EQ(pwMakeBmp(0, 9, 0, 4, c.colors, path().c_str()), 0) << c.colors;
        std::vector<uint8_t> file = pwtest::readBytes(path());
        ASSERT_EQ(file.size(), c.fileSize) << c.colors;
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(le32At(file, 2), c.fileSize);
        EXPECT_EQ(le32At(file, 6), 0u);
        EXPECT_EQ(le32At(file, 10), c.offset);
        EXPECT_EQ(le32At(file, 14), 40u);
        EXPECT_EQ(le32At(file, 18), 10u);
        EXPECT_EQ(le32At(file, 22), 5u);
        EXPECT_EQ(le16At(file, 26), 1);
        EXPECT_EQ(le16At(file, 28), c.bits);
        EXPECT_EQ(le32At(file, 30), 0u);
        EXPECT_EQ(le32At(file, 34), c.padded * 5);
        for (size_t o = 38; o < 54; o += 4) EXPECT_EQ(le32At(file, o), 0u);
        // The colour table is the kit's, byte for byte.
        EXPECT_EQ(std::memcmp(file.data() + 54, pwState.colorTable + c.firstEntry, c.entries * 4), 0);
        // Rows from the bottom one (y = 4) up, each padded with 0.
        for (int row = 0; row < 5; ++row) {
            int y = 4 - row;
            const uint8_t* stored = file.data() + c.offset + size_t(row) * c.padded;
            for (int x = 0; x < 10; ++x) {
                int v = 10 + (x + 2 * y) % 16, got;
                if (c.bits == 8) got = stored[x];
                else if (c.bits == 4) got = (stored[x / 2] >> (x % 2 ? 0 : 4)) & 15;
                else got = (stored[x / 8] >> (7 - x % 8)) & 1;
                int want = c.bits == 8 ? v : (c.bits == 4 ? (v - 10) & 15 : v & 1);
                ASSERT_EQ(got, want) << c.bits << " bits, row " << row << " x " << x;
            }
            uint32_t used = c.bits == 8 ? 10 : (c.bits == 4 ? 5 : 2);
            for (uint32_t k = used; k < c.padded; ++k) EXPECT_EQ(stored[k], 0) << c.bits << " bits, padding " << k;
        }
    }
}

TEST_F(BmpMake, FourAndOneBitPixelsAreTakenDownByTen) {
    openBuffer(8, 1);
    const uint8_t pixels[] = {25, 10, 9, 26, 10, 12, 11, 13};
    for (int x = 0; x < 8; ++x) setPixel(x, 0, pixels[x]);
    ASSERT_EQ(pwMakeBmp(0, 3, 0, 0, 16, path().c_str()), 0);
    std::vector<uint8_t> four = pwtest::readBytes(path());
    EXPECT_EQ(four[118], 0xF0);  // 25 -> 15, 10 -> 0
    EXPECT_EQ(four[119], 0xF0);  // 9 -> 15, 26 -> 0
    ASSERT_EQ(pwMakeBmp(4, 7, 0, 0, 2, path().c_str()), 0);
    std::vector<uint8_t> one = pwtest::readBytes(path());
    EXPECT_EQ(one[62], 0x30);  // 10, 12 -> 0; 11, 13 -> 1
    // An odd width leaves the low nibble after the last pixel 0.
    ASSERT_EQ(pwMakeBmp(0, 2, 0, 0, 16, path().c_str()), 0);
    EXPECT_EQ(pwtest::readBytes(path())[119], 0xF0);
}

TEST_F(BmpMake, ARegionInsideTheBufferIsWrittenFromItsOwnCorner) {
    openBuffer(8, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) setPixel(x, y, uint8_t(x * 10 + y));
    ASSERT_EQ(pwMakeBmp(2, 4, 1, 3, 256, path().c_str()), 0);
    std::vector<uint8_t> file = pwtest::readBytes(path());
    EXPECT_EQ(le32At(file, 18), 3u);
    EXPECT_EQ(le32At(file, 22), 3u);
    EXPECT_EQ(file[1078], 23);  // bottom row first: (2, 3)
    EXPECT_EQ(file[1078 + 4 + 2], 42);  // second stored row is y = 2: (4, 2)
}

TEST_F(BmpMake, RefusalsCreateNothingAndKeepAnEarlierFile) {
    const std::vector<uint8_t> earlier{'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    pwtest::writeBytes(path(), earlier);
    EXPECT_EQ(pwMakeBmp(0, 3, 0, 0, 256, path().c_str()), 1) << "no active buffer";
    openBuffer(8, 4);
    struct Case {
        const char* name;
        int16_t minx, maxx, miny, maxy, colors;
    } cases[] = {
        {"236 colours", 0, 7, 0, 3, 236}, {"0 colours", 0, 7, 0, 3, 0},     {"right of the buffer", 0, 8, 0, 3, 256},
        {"below the buffer", 0, 7, 0, 4, 16}, {"left of it", -1, 7, 0, 3, 2}, {"above it", 0, 7, -1, 3, 2},
        {"inverted columns", 5, 4, 0, 3, 256}, {"inverted rows", 0, 7, 3, 2, 256},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pwMakeBmp(c.minx, c.maxx, c.miny, c.maxy, c.colors, path().c_str()), 1) << c.name;
        EXPECT_EQ(pwtest::readBytes(path()), earlier) << c.name;
    }
    EXPECT_EQ(pwMakeBmp(0, 7, 0, 3, 256, env.folder.file("no/such/folder.bmp").c_str()), 1);
    EXPECT_EQ(pwMakeBmp(0, 7, 0, 3, 256, nullptr), 1);
    EXPECT_EQ(filesInFolder(), 1u);
}

// The process may write no file longer than 2000 bytes: the 8-bit file (1078 + 4096
// bytes) falls short, and the earlier file stays whole.
TEST_F(BmpMake, AFailedWriteLeavesTheEarlierFileAndNoTemporaryFile) {
    openBuffer(64, 64);
    const std::vector<uint8_t> earlier(3000, 'e');
    pwtest::writeBytes(path(), earlier);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int16_t result = pwMakeBmp(0, 63, 0, 63, 256, path().c_str());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(pwtest::readBytes(path()), earlier);
    EXPECT_EQ(filesInFolder(), 1u);
    // With room again the same call succeeds.
    EXPECT_EQ(pwMakeBmp(0, 63, 0, 63, 256, path().c_str()), 0);
    EXPECT_EQ(pwtest::readBytes(path()).size(), 1078u + 64 * 64);
}

TEST_F(BmpMake, ManyBlocksGiveTheSameBytesAsTheRowsDescribe) {
    // 101 wide: rows padded to 104; 400 wide: rows that are the file's as they lie.
    for (const int width : {101, 400}) {
        const int height = 90, padded = (width + 3) & ~3;
        openBuffer(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < padded; ++x) setPixel(x, y, uint8_t(x * 7 + y * 3));
        ASSERT_EQ(pwMakeBmp(0, int16_t(width - 1), 0, int16_t(height - 1), 256, path().c_str()), 0);
        std::vector<uint8_t> file = pwtest::readBytes(path());
        ASSERT_EQ(file.size(), 1078u + size_t(padded) * height);
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < padded; ++x) {
                uint8_t want = x < width ? uint8_t(x * 7 + (height - 1 - row) * 3) : 0;
                ASSERT_EQ(file[1078 + size_t(row) * padded + size_t(x)], want) << width << " wide, " << row << "," << x;
            }
        pwBufferClose();
        pwBufferFree(0);
    }
}

// A file written in the canonical layout, shown and written again with its own colour
// count, comes back byte for byte; an 8-bit one comes back as the same colours.
TEST_F(BmpMake, ShowThenMakeGivesTheFileBack) {
    struct Case {
        uint16_t bits;
        int colors, width, height;
    } cases[] = {{4, 16, 9, 5}, {4, 16, 64, 70}, {1, 2, 13, 4}, {1, 2, 100, 50}};
    for (const Case& c : cases) {
        BmpFixture f;
        f.width = c.width;
        f.height = c.height;
        f.bitsPerPixel = c.bits;
        f.colors = pwtest::distinctColors(c.colors);
        f.pixels = pwtest::indices(c.width, c.height, [&](int x, int y) { return (x * 5 + y * 3) % c.colors; });
        std::vector<uint8_t> original = f.bytes();
        // What this writer puts in the fields a reader ignores.
        for (size_t o = 38; o < 50; ++o) original[o] = 0;
        pwtest::writeBytes(path("in.bmp"), original);
        openBuffer(c.width, c.height);
        ASSERT_EQ(pwShowBmp(path("in.bmp").c_str(), 0), 0);
        ASSERT_EQ(pwMakeBmp(0, int16_t(c.width - 1), 0, int16_t(c.height - 1), int16_t(c.colors), path().c_str()), 0);
        EXPECT_EQ(pwtest::readBytes(path()), original) << c.bits << " bits " << c.width << "x" << c.height;
        pwBufferClose();
        pwBufferFree(0);
    }
    // 8 bits, 200 colours used: written back with 256 colours, every pixel keeps its colour.
    BmpFixture f;
    f.width = 20;
    f.height = 10;
    f.colors = pwtest::distinctColors(256);
    f.pixels = pwtest::indices(20, 10, [](int x, int y) { return 30 + y * 20 + x; });
    pwtest::writeBytes(path("in.bmp"), f.bytes());
    openBuffer(20, 10);
    ASSERT_EQ(pwShowBmp(path("in.bmp").c_str(), 0), 0);
    ASSERT_EQ(pwMakeBmp(0, 19, 0, 9, 256, path().c_str()), 0);
    std::vector<uint8_t> file = pwtest::readBytes(path());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            uint8_t v = file[1078 + size_t(9 - y) * 20 + size_t(x)];
            const uint8_t* entry = file.data() + 54 + v * 4;
            const ColorTriple& want = f.colors[f.pixels[size_t(y * 20 + x)]];
            ASSERT_EQ(entry[2], want.red) << x << "," << y;
            ASSERT_EQ(entry[1], want.green);
            ASSERT_EQ(entry[0], want.blue);
        }
}

}  // namespace
