// SPDX-License-Identifier: MIT
// The codecs' byte source: values that straddle the 4096-byte refill, the sticky end,
// the memory source, the header read that leaves the I/O buffer alone, the tail; and what
// a failed read leaves in ioCount, the same in every codec.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "kit/core/byte_source.h"
#include "support/bmp_fixture.h"
#include "support/headless_env.h"

namespace {

// Bytes that differ from their neighbours, so that a value read from the wrong place shows.
std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

uint32_t le32Of(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

class TheByteSource : public ::testing::Test {
protected:
    TheByteSource() { env.bindKit(); }
    ~TheByteSource() override {
        if (file != HFILE_ERROR) _lclose(file);
    }
    void openFile(const std::vector<uint8_t>& bytes) {
        const std::string path = env.folder.file("bytes.bin");
        pwtest::writeBytes(path, bytes);
        file = _lopen(path.c_str(), OF_READ);
        ASSERT_NE(file, HFILE_ERROR);
    }
    pwtest::Headless env;
    HFILE file = HFILE_ERROR;
};

TEST_F(TheByteSource, ValuesAcrossTheRefillComeWholeAndTheEndStaysEnded) {
    const auto bytes = pattern(4100);
    openFile(bytes);
    ByteSource in = ByteSource::overFile(file);
    in.skip(4094);
    EXPECT_EQ(pwState.ioCount, 4096);
    EXPECT_EQ(in.le32(), le32Of(bytes, 4094));  // two bytes from each block
    EXPECT_EQ(pwState.ioCount, 4);
    EXPECT_EQ(in.position(), 4098u);
    EXPECT_EQ(in.le16(), bytes[4098] | bytes[4099] << 8);
    EXPECT_FALSE(in.ended());
    EXPECT_EQ(in.byte(), 0);
    EXPECT_TRUE(in.ended());
    EXPECT_EQ(pwState.ioCount, 0) << "the read at the end gave 0 bytes";
    // Once ended, nothing more is read from the file.
    pwState.ioCount = 77;
    EXPECT_FALSE(in.fill());
    EXPECT_EQ(in.le32(), 0u);
    EXPECT_EQ(pwState.ioCount, 77);
    EXPECT_EQ(in.position(), 4100u);
}

TEST_F(TheByteSource, MemoryRunsOutMidValueWithoutTouchingAFile) {
    const auto bytes = pattern(5);
    pwState.ioCount = 77;
    ByteSource in = ByteSource::overMemory(bytes.data(), bytes.size());
    EXPECT_EQ(in.le32(), le32Of(bytes, 0));
    EXPECT_FALSE(in.ended());
    EXPECT_EQ(in.le16(), bytes[4]) << "the missing high byte reads as 0";
    EXPECT_TRUE(in.ended());
    EXPECT_EQ(pwState.ioCount, 77);
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(in.copy(out, sizeof out));
    EXPECT_EQ(std::count(out, out + 4, 0), 4);
}

TEST_F(TheByteSource, TheHeaderReadLeavesTheIoBufferAndTheTailIsTheLastBytes) {
    const auto bytes = pattern(300);
    openFile(bytes);
    std::fill(pwState.ioBuffer, pwState.ioBuffer + pwState.ioSize, 0xAB);
    ByteSource in = ByteSource::overFile(file);
    uint8_t header[128];
    ASSERT_EQ(in.readUnbuffered(header, sizeof header), sizeof header);
    EXPECT_TRUE(std::equal(header, header + 128, bytes.begin()));
    EXPECT_EQ(std::count(pwState.ioBuffer, pwState.ioBuffer + pwState.ioSize, 0xAB), pwState.ioSize);
    EXPECT_EQ(in.byte(), bytes[128]);
    // With a block in hand, the bytes come from it.
    uint8_t next[4];
    ASSERT_EQ(in.readUnbuffered(next, sizeof next), sizeof next);
    EXPECT_TRUE(std::equal(next, next + 4, bytes.begin() + 129));

    uint8_t tail[16];
    ASSERT_EQ(in.tail(tail, sizeof tail), sizeof tail);
    EXPECT_TRUE(std::equal(tail, tail + 16, bytes.end() - 16));
    EXPECT_TRUE(in.ended());
    ByteSource memory = ByteSource::overMemory(bytes.data(), bytes.size());
    memory.skip(290);
    ASSERT_EQ(memory.tail(tail, sizeof tail), sizeof tail) << "the tail of memory is counted from its end";
    EXPECT_TRUE(std::equal(tail, tail + 16, bytes.end() - 16));
    uint8_t tooMany[301];
    EXPECT_EQ(ByteSource::overMemory(bytes.data(), bytes.size()).tail(tooMany, sizeof tooMany), 0u);
}

// /proc/self/mem opens, and reading its first bytes fails: address 0 is never mapped.
// Every codec then leaves the failed read's -1 in ioCount, cut to 16 bits.
TEST_F(TheByteSource, AFailedReadLeavesFFFFInIoCountInEveryCodec) {
    const char* unreadable = "/proc/self/mem";
    const HFILE probe = _lopen(unreadable, OF_READ);
    if (probe == HFILE_ERROR) GTEST_SKIP() << "no " << unreadable << " to open here";
    _lclose(probe);
    ASSERT_GE(pwBufferOpen(pwBufferCreate(8, 8)), 0);
    struct Case {
        const char* what;
        std::function<int16_t()> call;
        int16_t result;
    };
    uint8_t header[128];
    ColorTriple colors[256];
    PcxHeader pcx;
    FlicContext flic{};
    const Case cases[] = {
        {"pwBmpHeader", [&] { return pwBmpHeader(unreadable, header); }, -2},
        {"pwBmpPalette", [&] { return pwBmpPalette(unreadable, colors); }, -2},
        {"pwShowBmp", [&] { return pwShowBmp(unreadable, 0); }, 2},
        {"pwPcxHeader", [&] { return pwPcxHeader(unreadable, &pcx); }, -2},
        {"pwPcxPalette", [&] { return pwPcxPalette(unreadable, colors); }, -2},
        {"pwShowPcx", [&] { return pwShowPcx(unreadable, 0); }, 2},
        {"pwFlicHeader", [&] { return pwFlicHeader(unreadable, header); }, -2},
        {"pwFlicOpen", [&] { return pwFlicOpen(unreadable, &flic); }, -2},
        {"pwFlicPlayFrames", [&] { return pwFlicPlayFrames(&flic, 1, PW_NO_DELAY); }, 0},
        {"pwFlicSkip", [&] { return pwFlicSkip(&flic, 1); }, 0},
    };
    for (const Case& c : cases) {
        // The frame calls work on an open context whose file cannot be read.
        flic.handle = _lopen(unreadable, OF_READ);
        pwState.ioCount = 1234;
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(pwState.ioCount, 0xFFFF) << c.what;
        _lclose(flic.handle);
    }
}

}  // namespace
