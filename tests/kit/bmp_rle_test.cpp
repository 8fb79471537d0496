// SPDX-License-Identifier: MIT
// Run-length BMP files (RLE8 and RLE4): runs, the escapes, absolute runs and their
// padding, and the data that leaves the picture or ends early, drawn from small files
// whose every byte is laid out here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bmp_fixture.h"
#include "support/headless_env.h"

namespace {

using pwtest::BmpFixture;

// A 6 x 3 picture of 16 colours whose pixel data is the given runs.
BmpFixture runs(uint16_t bits, std::vector<uint8_t> data, int height = 3) {
    BmpFixture f;
    f.width = 6;
    f.height = height;
    f.bitsPerPixel = bits;
    f.compression = bits == 8 ? 1 : 2;
    f.colors = pwtest::distinctColors(16);
    f.stored = std::move(data);
    return f;
}

// The buffer's file values (pixel value less 10 below 8 bits), one hex digit each, top
// row first; '.' for a pixel still at the fill value.
std::vector<std::string> shownValues(int width, int height, uint8_t base, uint8_t fill) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const uint8_t v = pwtest::bufferPixel(x, y);
            row += v == fill ? '.' : "0123456789abcdef"[(v - base) & 15];
        }
        rows.push_back(row);
    }
    return rows;
}

class BmpRle : public ::testing::Test {
protected:
    void SetUp() override { env.bindKit(); }
    // Shows the file in a fresh buffer of w x h filled with 0xEE: the values it shows.
    std::vector<std::string> show(const BmpFixture& f, int w = 8, int h = 3, uint16_t flags = PW_NO_REDUCTION) {
        const std::string path = env.folder.file("runs.bmp");
        pwtest::writeBytes(path, f.bytes());
        EXPECT_EQ(pwBufferOpen(pwBufferCreate(uint16_t(w), uint16_t(h))), 0);
        pwBufferColors();
        std::fill(pwState.bits, pwState.bits + pwState.pixelCount, 0xEE);
        EXPECT_EQ(pwShowBmp(path.c_str(), flags), 0);
        std::vector<std::string> values = shownValues(w, h, f.bitsPerPixel == 4 ? 10 : 0, 0xEE);
        pwBufferClose();
        pwBufferFree(0);
        return values;
    }
    pwtest::Headless env;
};

// Pixels that no run reaches show the file's colour 0, as Pillow leaves them; the two
// columns right of the 6-pixel picture are never touched.
TEST_F(BmpRle, EachCodeDrawsWhatTheFormatSays) {
    struct Case {
        const char* name;
        uint16_t bits;
        int height;  // negative: top-down
        std::vector<uint8_t> data;
        std::vector<std::string> want;  // top row first
    } cases[] = {
        {"RLE8 runs and ends of line", 8, 3,
         {3, 1, 3, 2, 0, 0, /* row 2 */ 6, 3, 0, 0, /* row 3 */ 2, 4, 4, 5, 0, 1},
         {"445555..", "333333..", "111222.."}},
        {"RLE8 absolute run and its pad byte", 8, 3, {0, 3, 1, 2, 3, 0, 3, 9, 0, 1},
         {"000000..", "000000..", "123999.."}},
        {"RLE8 absolute run of an even count has no pad", 8, 3, {0, 4, 1, 2, 3, 4, 2, 9, 0, 1},
         {"000000..", "000000..", "123499.."}},
        {"RLE8 delta moves right and up", 8, 3, {1, 7, 0, 2, 2, 1, 1, 8, 0, 1},
         {"000000..", "000800..", "700000.."}},
        // Pillow lets the absolute run spill into the next row; the format ends the row.
        {"RLE8 runs past the right edge are clipped", 8, 3, {4, 1, 0, 4, 2, 3, 4, 5, 3, 6, 0, 0, 1, 9, 0, 1},
         {"000000..", "900000..", "111123.."}},
        {"RLE8 delta past the right edge draws nothing there", 8, 3, {0, 2, 9, 0, 1, 3, 0, 0, 1, 4, 0, 1},
         {"000000..", "400000..", "000000.."}},
        {"RLE8 delta above the picture ends it", 8, 3, {1, 1, 0, 2, 0, 5, 1, 2, 0, 1},
         {"000000..", "000000..", "100000.."}},
        {"RLE8 ends of line past the top end it", 8, 3, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2},
         {"000000..", "000000..", "100000.."}},
        {"RLE8 data without an end of bitmap", 8, 3, {2, 1, 0, 0, 2, 2}, {"000000..", "220000..", "110000.."}},
        {"RLE8 absolute run cut short", 8, 3, {0, 5, 1, 2}, {"000000..", "000000..", "120000.."}},
        {"RLE8 delta cut short", 8, 3, {1, 5, 0, 2, 1}, {"000000..", "000000..", "500000.."}},
        {"RLE8 top-down", 8, -3, {2, 1, 0, 0, 2, 2, 0, 1}, {"110000..", "220000..", "000000.."}},
        {"RLE4 runs alternate their two values", 4, 3, {5, 0x12, 0, 0, 6, 0x33, 0, 1},
         {"000000..", "333333..", "121210.."}},
        // Three stored bytes for five pixels, padded to four (Pillow's odd-absolute case).
        {"RLE4 absolute run of an odd count", 4, 3, {0, 5, 0x12, 0x34, 0x50, 0, 1, 0x60, 0, 1},
         {"000000..", "000000..", "123456.."}},
        {"RLE4 absolute run of two bytes has no pad", 4, 3, {0, 3, 0x12, 0x30, 2, 0x77, 0, 1},
         {"000000..", "000000..", "123770.."}},
        {"RLE4 absolute run past the right edge is clipped", 4, 3,
         {2, 0x11, 0, 6, 0x23, 0x45, 0x67, 0, 0, 0, 1, 0x90, 0, 1}, {"000000..", "900000..", "112345.."}},
        {"RLE4 top-down with a delta", 4, -3, {1, 0x10, 0, 2, 3, 2, 2, 0xAB, 0, 1},
         {"100000..", "000000..", "0000ab.."}},
    };
    for (const Case& c : cases) EXPECT_EQ(show(runs(c.bits, c.data, c.height)), c.want) << c.name;
}

// A picture partly outside the buffer draws only the part inside it, runs and deltas
// included, and leaves every other byte of the buffer as it was.
TEST_F(BmpRle, OnlyThePartInsideTheBufferIsDrawn) {
    const BmpFixture f = runs(8, {3, 1, 3, 2, 0, 0, 0, 2, 1, 0, 5, 3, 0, 0, 2, 4, 4, 5, 0, 1});
    pwMoveTo(5, 2);
    EXPECT_EQ(show(f, 8, 4, PW_NO_REDUCTION | PW_AT_CURSOR),
              (std::vector<std::string>{"........", "........", ".....445", ".....033"}));
    pwMoveTo(-2, -1);
    EXPECT_EQ(show(f, 4, 2, PW_NO_REDUCTION | PW_AT_CURSOR), (std::vector<std::string>{"3333", "1222"}));
}

// Rows of two absolute runs, 300 pixels wide and 40 rows high: the data crosses the
// 4096-byte blocks inside runs, and every pixel still lands.
TEST_F(BmpRle, AbsoluteRunsAcrossTheReadBlocksLandWhole) {
    BmpFixture f = runs(8, {});
    f.width = 300;
    f.height = 40;
    f.colors = pwtest::distinctColors(256);
    auto value = [](int x, int y) { return uint8_t(x * 7 + y * 3); };
    for (int stored = 0; stored < 40; ++stored) {
        const int y = 39 - stored;
        for (auto [from, count] : {std::pair{0, 255}, std::pair{255, 45}}) {
            f.stored.insert(f.stored.end(), {0, uint8_t(count)});
            for (int x = from; x < from + count; ++x) f.stored.push_back(value(x, y));
            if (count & 1) f.stored.push_back(0);
        }
        f.stored.insert(f.stored.end(), {0, 0});
    }
    ASSERT_GT(f.stored.size(), 3u * kPwIoSize);
    const std::string path = env.folder.file("wide.bmp");
    pwtest::writeBytes(path, f.bytes());
    ASSERT_EQ(pwBufferOpen(pwBufferCreate(300, 40)), 0);
    ASSERT_EQ(pwShowBmp(path.c_str(), PW_NO_REDUCTION), 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x) ASSERT_EQ(pwtest::bufferPixel(x, y), value(x, y)) << x << "," << y;
}

// Rows wholly in view take the whole-row path, which writes blocks of 16 past a run's
// end; a picture one column left of the buffer takes the clipped path for every row.
// Both must show the same pixels, those past an early end of line or a delta included.
TEST_F(BmpRle, TheWholeRowPathDrawsWhatTheClippedPathDraws) {
    BmpFixture f = runs(8, {});
    f.width = 200;
    f.height = 30;
    f.colors = pwtest::distinctColors(256);
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    for (int row = 0; row < 30; ++row) {
        // Runs and absolute runs up to about the width (some past it), an end of line
        // early or late, now and then a delta that skips ahead in the row.
        for (uint32_t x = 0; x < 190 + next(30);) {
            const uint32_t kind = next(10);
            if (kind < 4) {
                const uint8_t count = uint8_t(1 + next(kind == 0 ? 40 : 3));
                f.stored.insert(f.stored.end(), {count, uint8_t(next(256))});
                x += count;
            } else if (kind < 9) {
                const uint8_t count = uint8_t(3 + next(kind == 4 ? 120 : 20));
                f.stored.insert(f.stored.end(), {0, count});
                for (int k = 0; k < count; ++k) f.stored.push_back(uint8_t(next(256)));
                if (count & 1) f.stored.push_back(0);
                x += count;
            } else {
                const uint8_t dx = uint8_t(next(12));
                f.stored.insert(f.stored.end(), {0, 2, dx, 0});
                x += dx;
            }
            if (next(40) == 0) break;  // an early end of line
        }
        f.stored.insert(f.stored.end(), {0, 0});
    }
    f.stored.insert(f.stored.end(), {0, 1});
    ASSERT_GT(f.stored.size(), size_t{kPwIoSize});  // runs across a block's end too
    const std::vector<std::string> whole = show(f, 200, 30);
    EXPECT_NE(whole[10], std::string(200, '0'));
    pwMoveTo(-1, 0);
    const std::vector<std::string> clipped = show(f, 200, 30, PW_NO_REDUCTION | PW_AT_CURSOR);
    for (int y = 0; y < 30; ++y) EXPECT_EQ(whole[size_t(y)].substr(1), clipped[size_t(y)].substr(0, 199)) << y;
}

// The colours of a 4-bit run-length file go to entry 10 on as an unpacked one's do, and
// an 8-bit one's are reduced as any 8-bit picture's are.
TEST_F(BmpRle, ColoursLoadAsForUncompressedFiles) {
    for (uint16_t bits : {uint16_t{4}, uint16_t{8}}) {
        BmpFixture f = runs(bits, {6, uint8_t(bits == 4 ? 0x55 : 5), 0, 1});
        const std::string path = env.folder.file("colours.bmp");
        pwtest::writeBytes(path, f.bytes());
        ASSERT_EQ(pwBufferOpen(pwBufferCreate(8, 3)), 0);
        pwBufferColors();
        ASSERT_EQ(pwShowBmp(path.c_str(), 0), 0);
        const ColorTriple want = f.colors[5];
        const uint32_t rgb = (uint32_t{want.red} << 16) | (uint32_t{want.green} << 8) | want.blue;
        EXPECT_EQ(pwtest::bufferColor(0, 2), rgb) << bits << " bits";
        pwBufferClose();
        pwBufferFree(0);
    }
}

}  // namespace

namespace {

// Run data read in large chunks leaves the I/O buffer, ioCount and the file as reading
// block by block does: the buffer holds the last block that reading would reach (the
// one with the last byte used, or the file's last when the data ends first), and a
// short last block leaves the block before it in the rest of the buffer.
TEST_F(BmpRle, TheIoBufferEndsAsReadingBlockByBlockLeavesIt) {
    struct Case {
        const char* name;
        size_t rows;     // of 250 pixels: an absolute run of 250 and an end of line each
        bool endCode;    // the data ends with an end-of-bitmap code
        size_t trailing; // bytes after the data
    } cases[] = {
        {"ending in a block followed by more", 40, true, 9000},
        {"ending in the file's short last block", 40, true, 0},
        {"running out of data", 59, false, 0},
        {"ending in the block in hand", 3, true, 100},
    };
    for (const Case& c : cases) {
        BmpFixture f = runs(8, {});
        f.width = 250;
        f.height = 60;
        f.colors = pwtest::distinctColors(256);
        for (size_t r = 0; r < c.rows; ++r) {
            f.stored.insert(f.stored.end(), {0, 250});
            for (int x = 0; x < 250; ++x) f.stored.push_back(uint8_t(x + r));
            f.stored.insert(f.stored.end(), {0, 0});
        }
        if (c.endCode) f.stored.insert(f.stored.end(), {0, 1});
        const size_t used = f.stored.size();
        for (size_t k = 0; k < c.trailing; ++k) f.stored.push_back(uint8_t(k * 31));
        const std::vector<uint8_t> bytes = f.bytes();
        const size_t usedEnd = bytes.size() - f.stored.size() + used, size = kPwIoSize;
        // The block reading reaches last, and what the buffer then holds.
        const size_t lastEnd = c.endCode ? usedEnd : bytes.size();
        const size_t last = (lastEnd - 1) / size * size, got = std::min(size, bytes.size() - last);
        std::vector<uint8_t> want(bytes.begin() + ptrdiff_t(last), bytes.begin() + ptrdiff_t(last + got));
        if (got < size && last >= size)
            want.insert(want.end(), bytes.begin() + ptrdiff_t(last - size + got), bytes.begin() + ptrdiff_t(last));
        const std::string path = env.folder.file("blocks.bmp");
        pwtest::writeBytes(path, bytes);
        ASSERT_EQ(pwBufferOpen(pwBufferCreate(250, 60)), 0);
        std::fill(pwState.ioBuffer, pwState.ioBuffer + size, 0xA5);
        pwState.ioCount = 1234;
        ASSERT_EQ(pwShowBmp(path.c_str(), PW_KEEP_PALETTE), 0);
        EXPECT_EQ(pwState.ioCount, c.endCode ? got : 0) << c.name;
        const std::vector<uint8_t> held(pwState.ioBuffer, pwState.ioBuffer + want.size());
        EXPECT_TRUE(held == want) << c.name << ": the I/O buffer holds another block";
        EXPECT_EQ(pwtest::bufferPixel(7, 59), uint8_t(7)) << c.name;
        pwBufferClose();
        pwBufferFree(0);
    }
}

}  // namespace
