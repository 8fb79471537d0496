// SPDX-License-Identifier: MIT
// The writers hand the system large blocks, yet the file and what a caller sees in the
// I/O buffer afterwards are those of writing through it in blocks of ioSize.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "support/bmp_fixture.h"
#include "support/headless_env.h"

namespace {

struct WriterCase {
    const char* name;
    int width, height;
    int colors;  // 0: PCX
};

// GoogleTest finds this by argument lookup and prints the case's name in failures instead of its
// raw bytes.
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

std::string caseName(const ::testing::TestParamInfo<WriterCase>& info) { return info.param.name; }

class WrittenInBlocks : public ::testing::TestWithParam<WriterCase> {
protected:
    void SetUp() override { env.bindKit(); }
    void TearDown() override {
        pwBufferClose();
        pwBufferFree(handle);
    }
    pwtest::Headless env;
    int16_t handle = -1;
};

TEST_P(WrittenInBlocks, TheIoBufferEndsWithTheFilesLastBlockAndTheRestOfTheOneBefore) {
    const WriterCase c = GetParam();
    handle = pwBufferCreate(uint16_t(c.width), uint16_t(c.height));
    ASSERT_EQ(pwBufferOpen(handle), 0);
    pwBufferColors();
    // The pattern cycles through 16 values, 10 to 25, and shifts from row to row.
    for (uint32_t y = 0; y < uint32_t(c.height); ++y)
        for (uint32_t x = 0; x < pwState.stride; ++x) pwState.bits[y * pwState.stride + x] = uint8_t(10 + (x * 7 + y * 13) % 16);
    // Must come before the write: bytes still 0xA5 afterwards were never filled.
    std::memset(pwState.ioBuffer, 0xA5, pwState.ioSize);

    const std::string path = env.folder.file(c.colors ? "out.bmp" : "out.pcx");
    const auto maxx = int16_t(c.width - 1), maxy = int16_t(c.height - 1);
    ASSERT_EQ(c.colors ? pwMakeBmp(0, maxx, 0, maxy, int16_t(c.colors), path.c_str()) : pwMakePcx(0, maxx, 0, maxy, path.c_str()),
              PW_OK);

    const std::vector<uint8_t> file = pwtest::readBytes(path);
    // Runs from 1 to block, never 0 for a non-empty file: with block 100, size 250 gives 50 and
    // size 200 gives 100.
    const size_t block = pwState.ioSize, last = (file.size() - 1) % block + 1;
    EXPECT_EQ(pwState.ioCount, last);
    const std::vector<uint8_t> lastBlock(file.end() - ptrdiff_t(last), file.end());
    EXPECT_EQ(std::vector<uint8_t>(pwState.ioBuffer, pwState.ioBuffer + last), lastBlock);
    const std::vector<uint8_t> rest(pwState.ioBuffer + last, pwState.ioBuffer + block);
    // With size 250 and block 100, the rest is file bytes 150 to 199. A size equal to block leaves
    // it empty.
    if (file.size() > block) {
        EXPECT_EQ(rest, std::vector<uint8_t>(file.end() - ptrdiff_t(block), file.end() - ptrdiff_t(last)));
    } else {
        EXPECT_EQ(rest, std::vector<uint8_t>(block - last, 0xA5));
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, WrittenInBlocks,
                         ::testing::Values(WriterCase{"Bmp8BitRowsWrittenAsTheyLie", 400, 300, 256},
                                           WriterCase{"Bmp8BitPaddedRows", 399, 301, 256},
                                           WriterCase{"Bmp4Bit", 333, 250, 16},
                                           WriterCase{"BmpShorterThanOneBlock", 20, 10, 256},
                                           WriterCase{"Pcx", 500, 400, 0}),
                         caseName);

}  // namespace
