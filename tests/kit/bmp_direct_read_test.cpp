// SPDX-License-Identifier: MIT
// The 8-bit rows read straight into the buffer against the same files read block by
// block: the same picture, and the I/O buffer, ioCount and line buffer left the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kit/bmp/bmp_direct_read.h"
#include "support/bmp_fixture.h"
#include "support/headless_env.h"

namespace {

using pwtest::BmpFixture;

// What a show leaves that a caller can see.
struct Left {
    int16_t result;
    std::vector<uint8_t> pixels, ioBuffer, lineBuffer;
    uint16_t ioCount;
    std::vector<uint8_t> palette;
};

struct Case {
    const char* name;
    int width, height;
    uint32_t gap;            // bytes between the colour table and the pixels
    int32_t sizeChange;      // bytes added to (or cut from) the end of the file
    int bufferWidth, bufferHeight;
    int16_t cursorX, cursorY;  // used with PW_AT_CURSOR
    uint16_t flags;
    bool direct;  // whether the rows are read straight into the buffer
};

class BmpDirectRead : public ::testing::Test {
protected:
    void SetUp() override { env.bindKit(); }
    void TearDown() override { useDirectRowReads(true); }

    Left show(const Case& c, const std::string& path, bool direct) {
        useDirectRowReads(direct);
        EXPECT_EQ(pwBufferOpen(pwBufferCreate(uint16_t(c.bufferWidth), uint16_t(c.bufferHeight))), 0);
        pwBufferColors();
        std::fill(pwState.bits, pwState.bits + pwState.pixelCount, 0xEE);
        // Earlier contents that the show may or may not overwrite.
        for (size_t i = 0; i < pwState.ioSize; ++i) pwState.ioBuffer[i] = static_cast<uint8_t>(i * 7);
        for (size_t i = 0; i < kPwLineBufferSize; ++i) pwState.lineBuffer[i] = static_cast<uint8_t>(i * 13);
        pwState.ioCount = 1234;
        pwState.cursorX = c.cursorX;
        pwState.cursorY = c.cursorY;
        Left left;
        left.result = pwShowBmp(path.c_str(), c.flags);
        left.pixels.assign(pwState.bits, pwState.bits + pwState.pixelCount);
        left.ioBuffer.assign(pwState.ioBuffer, pwState.ioBuffer + pwState.ioSize);
        left.lineBuffer.assign(pwState.lineBuffer, pwState.lineBuffer + kPwLineBufferSize);
        left.ioCount = pwState.ioCount;
        for (const PALETTEENTRY& e : pwState.logPalette.palPalEntry) left.palette.push_back(e.peRed);
        pwBufferClose();
        pwBufferFree(0);
        return left;
    }
    pwtest::Headless env;
};

std::vector<uint8_t> fileOf(const Case& c) {
    BmpFixture f;
    f.width = c.width;
    f.height = c.height;
    f.colors = pwtest::distinctColors(256);
    f.gap = c.gap;
    f.pixels = pwtest::indices(c.width, c.height, [](int x, int y) { return (x * 5 + y * 11 + x * y) & 0xFF; });
    std::vector<uint8_t> bytes = f.bytes();
    if (c.sizeChange < 0)
        bytes.resize(bytes.size() - static_cast<size_t>(-c.sizeChange));
    else
        for (int32_t i = 0; i < c.sizeChange; ++i) bytes.push_back(static_cast<uint8_t>(i * 3 + 1));
    return bytes;
}

// 1078 bytes of headers and table come before the pixels unless a gap is added.
TEST_F(BmpDirectRead, RowsReadStraightLeaveWhatBlocksLeave) {
    const Case cases[] = {
        {"rows as wide as the stride", 1024, 100, 0, 0, 1024, 100, 0, 0, PW_KEEP_PALETTE, true},
        {"rows with padding", 333, 50, 0, 0, 336, 50, 0, 0, PW_KEEP_PALETTE, true},
        {"many short padded rows", 5, 3000, 0, 0, 8, 3000, 0, 0, PW_KEEP_PALETTE, true},
        {"colours loaded and reduced", 640, 40, 0, 0, 640, 40, 0, 0, 0, true},
        {"own colours", 640, 40, 0, 0, 640, 40, 0, 0, PW_NO_REDUCTION, true},
        {"pixels beyond the first block", 300, 90, 5000, 0, 300, 90, 0, 0, PW_KEEP_PALETTE, true},
        {"lowest row starting a block", 500, 30, 4096 - 1078, 0, 500, 30, 0, 0, PW_KEEP_PALETTE, true},
        {"lowest row across two blocks", 3000, 9, 0, 0, 3000, 9, 0, 0, PW_KEEP_PALETTE, true},
        {"bytes after the pixels", 256, 64, 0, 5000, 256, 64, 0, 0, PW_KEEP_PALETTE, true},
        {"last row ending a block", 1024, 12, 4096 - 1078, 0, 1024, 12, 0, 0, PW_KEEP_PALETTE, true},
        {"in a wider buffer at the cursor", 200, 60, 0, 0, 260, 80, 7, 5, PW_AT_CURSOR | PW_KEEP_PALETTE, true},
        {"cut at the top and bottom", 400, 90, 0, 0, 400, 50, 0, -20, PW_AT_CURSOR | PW_KEEP_PALETTE, true},
        {"a file cut short", 512, 40, 0, -3000, 512, 40, 0, 0, PW_KEEP_PALETTE, false},
        {"cut at the side", 400, 30, 0, 0, 300, 30, 0, 0, PW_KEEP_PALETTE, false},
        {"all in the first block", 40, 30, 0, 0, 40, 30, 0, 0, PW_KEEP_PALETTE, false},
    };
    for (const Case& c : cases) {
        const std::string path = env.folder.file("direct.bmp");
        pwtest::writeBytes(path, fileOf(c));
        const Left blocks = show(c, path, false);
        const int before = directRowReadsDone();
        const Left direct = show(c, path, true);
        EXPECT_EQ(directRowReadsDone() - before, c.direct ? 1 : 0) << c.name;
        EXPECT_EQ(direct.result, blocks.result) << c.name;
        EXPECT_EQ(direct.ioCount, blocks.ioCount) << c.name;
        EXPECT_TRUE(direct.pixels == blocks.pixels) << c.name << ": the pictures differ";
        EXPECT_TRUE(direct.ioBuffer == blocks.ioBuffer) << c.name << ": the I/O buffers differ";
        EXPECT_TRUE(direct.lineBuffer == blocks.lineBuffer) << c.name << ": the line buffers differ";
        EXPECT_EQ(direct.palette, blocks.palette) << c.name;
    }
}

// From the I/O buffer nothing is read from a file, whatever the flags.
TEST_F(BmpDirectRead, APictureInMemoryIsNeverReadStraight) {
    const Case c{"in memory", 40, 60, 0, 0, 40, 60, 0, 0, PW_FROM_MEMORY | PW_KEEP_PALETTE, false};
    const std::vector<uint8_t> bytes = fileOf(c);
    ASSERT_LE(bytes.size(), pwState.ioSize);
    const int before = directRowReadsDone();
    ASSERT_EQ(pwBufferOpen(pwBufferCreate(40, 60)), 0);
    std::copy(bytes.begin(), bytes.end(), pwState.ioBuffer);
    ASSERT_EQ(pwShowBmp(nullptr, c.flags), PW_OK);
    EXPECT_EQ(directRowReadsDone(), before);
    EXPECT_EQ(pwState.bits[0], bytes[1078]) << "the bottom row's first pixel";
}

}  // namespace
