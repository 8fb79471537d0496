// SPDX-License-Identifier: MIT
// The frame-level loop of pwFlicPlayFrames: counts, prefix chunks, skipped sub-chunks,
// the memory source, a sub-chunk that reads past its end, and the frame delay.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/test_hooks.h"
#include "support/flic_env.h"

namespace {

using namespace pwtest::flic;

// A frame that sets every pixel of a 4x2 flic to value.
Bytes solidFrame(uint8_t value) { return frame({chunk(16, Bytes(8, value))}); }

Bytes flic(std::vector<Bytes> chunks, uint16_t type = kFli, uint32_t speed = 0) {
    return file(header(type, static_cast<uint16_t>(chunks.size()), 4, 2, speed), chunks);
}

class FlicFrames : public ::testing::Test {
protected:
    FlicFrames() : kit(4, 2) { pwtest::identityRemap(); }
    uint8_t shown() const { return kit.pixel(0, 0); }
    pwtest::FlicKit kit;
};

TEST_F(FlicFrames, DecodesCountFramesAndLeavesTheFileAtTheNext) {
    FlicContext ctx = kit.open(flic({solidFrame(1), solidFrame(2), solidFrame(3)}));
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(pwtest::FlicKit::filePosition(ctx.handle), 128 + 30);
    // Three asked, two left.
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 3, PW_NO_DELAY), 2);
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 0);
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 0);
    // A rewind starts again from the first.
    pwFlicSkip(&ctx, -1);
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
    EXPECT_EQ(shown(), 1);
    pwFlicClose(&ctx);
}

TEST_F(FlicFrames, NothingHappensWithCountZeroOrNoActiveBuffer) {
    FlicContext ctx = kit.open(flic({solidFrame(1)}));
    ctx.fromMemory = 1;
    kit.fill(9);
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 0, PW_NO_DELAY), 0);
    pwBufferClose();
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 0);
    EXPECT_EQ(ctx.fromMemory, 1);  // the context was not touched
    EXPECT_EQ(pwtest::FlicKit::filePosition(ctx.handle), 128);
    pwBufferOpen(kit.buffer);
    EXPECT_EQ(shown(), 9);
    pwFlicClose(&ctx);
}

TEST_F(FlicFrames, PrefixChunkIsSkippedAndNotCounted) {
    FlicContext ctx = kit.open(flic({prefix(Bytes(20, 0x55)), solidFrame(4), solidFrame(5)}, kFlc));
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
    EXPECT_EQ(shown(), 4);
    pwFlicClose(&ctx);
}

TEST_F(FlicFrames, FrameWithoutSubChunksCountsAsAFrame) {
    FlicContext ctx = kit.open(flic({frame({}), solidFrame(6)}));
    kit.fill(9);
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
    EXPECT_EQ(shown(), 9);
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
    EXPECT_EQ(shown(), 6);
    pwFlicClose(&ctx);
}

TEST_F(FlicFrames, UnknownSubChunkLargerThanTheIoBufferIsSkippedWhole) {
    // A type 18 sub-chunk of 5000 bytes that look like pixel data, then the picture: the
    // skip straddles the buffer's refill.
    Bytes big(5000, 0x77);
    FlicContext ctx = kit.open(flic({frame({chunk(18, big), chunk(16, Bytes{1, 2, 3, 4, 5, 6, 7, 8})}),
                                     solidFrame(3)}));
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
    EXPECT_EQ(kit.pixel(0, 0), 1);
    EXPECT_EQ(kit.pixel(3, 1), 8);
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
    EXPECT_EQ(shown(), 3);
    pwFlicClose(&ctx);
}

TEST_F(FlicFrames, FrameRestBeyondItsSubChunksIsSkipped) {
    Bytes padded = solidFrame(1);
    padded.insert(padded.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    padded[0] = static_cast<uint8_t>(padded.size());
    FlicContext ctx = kit.open(flic({padded, solidFrame(2)}));
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 2, PW_NO_DELAY), 2);
    EXPECT_EQ(shown(), 2);
    pwFlicClose(&ctx);
}

TEST_F(FlicFrames, SubChunkReadPastItsEndStopsTheCall) {
    // The third frame's literal chunk claims 6 + 5 bytes, but its 4x2 picture needs 8:
    // the decoder must stop at the chunk's end, not take the next frame's bytes.
    Bytes shortLiteral = chunk(16, Bytes{7, 7, 7, 7, 9});
    Bytes bad = frame({shortLiteral, chunk(16, Bytes(8, 0x66))});
    FlicContext ctx = kit.open(flic({solidFrame(1), solidFrame(2), bad, solidFrame(4)}));
    // Frames decoded before the failing one, less one.
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 3, PW_NO_DELAY), 1);
    // The first row came from the failing chunk's own bytes; the second row kept the
    // previous frame, and nothing of the chunk after it was drawn.
    EXPECT_EQ(kit.pixel(0, 0), 7);
    EXPECT_EQ(kit.pixel(0, 1), 2);
    // The first frame of a call failing gives 0, not -1.
    pwFlicSkip(&ctx, -1);
    pwFlicSkip(&ctx, 2);
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 0);
    pwFlicClose(&ctx);
}

TEST_F(FlicFrames, FrameBelow16BytesEndsTheCallAndATooSmallSubChunkFailsIt) {
    Bytes tiny = frame({});
    tiny[0] = 12;  // a frame size below its own header: the data is taken to end there
    Bytes badSub = frame({Bytes{3, 0, 0, 0, 16, 0}});  // a sub-chunk of size 3
    Bytes hugeSub = frame({Bytes{0, 0, 0, 0x80, 16, 0}});  // size 2^31: negative as signed
    struct Case {
        Bytes second;
        int16_t frames;
    };
    for (const Case& c : {Case{tiny, 1}, Case{badSub, 0}, Case{hugeSub, 0}}) {
        FlicContext ctx = kit.open(flic({solidFrame(1), c.second, solidFrame(3)}));
        EXPECT_EQ(pwFlicPlayFrames(&ctx, 3, PW_NO_DELAY), c.frames);
        EXPECT_EQ(shown(), 1);
        pwFlicClose(&ctx);
    }
}

TEST_F(FlicFrames, MemorySourceReadsTheIoBufferAndKeepsItsPlace) {
    Bytes bytes = flic({solidFrame(1), solidFrame(2), solidFrame(3)});
    FlicContext ctx = kit.open(bytes);
    std::memcpy(pwState.ioBuffer, bytes.data(), bytes.size());
    // The file says otherwise, so that reading it by mistake would show.
    kit.save("test.fli", flic({solidFrame(9), solidFrame(9), solidFrame(9)}));
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 2, PW_NO_DELAY | PW_FROM_MEMORY), 2);
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(ctx.position, 128u + 60u);
    EXPECT_EQ(ctx.fromMemory, 1);
    EXPECT_EQ(pwtest::FlicKit::filePosition(ctx.handle), 128);
    // A rewind now leaves the file alone.
    _llseek(ctx.handle, 140, 0);
    EXPECT_EQ(pwFlicSkip(&ctx, -1), 0);
    EXPECT_EQ(ctx.position, 128u);
    EXPECT_EQ(pwtest::FlicKit::filePosition(ctx.handle), 140);
    // Past the buffer's end there is nothing to read.
    ctx.position = 4096;
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY | PW_FROM_MEMORY), 0);
    EXPECT_EQ(ctx.fromMemory, 0);
    pwFlicClose(&ctx);
}

TEST_F(FlicFrames, TruncatedFrameDrawsWhatThereIsAndTheNextCallFindsTheEnd) {
    Bytes bytes = flic({solidFrame(1), frame({chunk(16, Bytes{5, 5, 5, 5, 5, 5, 5, 5})})});
    bytes.resize(bytes.size() - 3);  // the second frame's picture loses the end of its last row
    FlicContext ctx = kit.open(bytes);
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 1);
    EXPECT_EQ(kit.pixel(0, 0), 5);
    EXPECT_EQ(kit.pixel(0, 1), 1);
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 0);
    pwFlicClose(&ctx);
}

// A clock that the test drives: every reading of the tick counter moves it on by one
// millisecond, so a busy wait passes simulated time, not wall time.
class TestClock {
public:
    explicit TestClock(uint64_t startMicros = 0) : micros_(startMicros) {
        platform::setTickSource([this] {
            micros_ += 1000;
            return static_cast<DWORD>(micros_ * 1193180 / 65536 / 1000000);
        });
    }
    ~TestClock() { platform::setTickSource({}); }
    double seconds() const { return static_cast<double>(micros_) / 1e6; }

private:
    uint64_t micros_;
};

constexpr double kTick = 65536.0 / 1193180.0;  // seconds

TEST_F(FlicFrames, DelayOf18TicksWaitsAboutASecondAfterEveryFrame) {
    // Start just below a wrap of the counter's low 16 bits.
    TestClock clock(static_cast<uint64_t>(65530 * kTick * 1e6));
    FlicContext ctx = kit.open(flic({solidFrame(1), solidFrame(2)}, kFli, 70));
    ASSERT_EQ(ctx.delay, 18);
    double before = clock.seconds();
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 2, 0), 2);
    double waited = clock.seconds() - before;
    EXPECT_GE(waited, 2 * 18 * kTick - 2 * kTick);
    EXPECT_LE(waited, 2 * 18 * kTick + 2 * kTick);
    EXPECT_NEAR(waited / 2, 1.0, 0.07);
    // With flag 1 the clock is not waited for.
    pwFlicSkip(&ctx, -1);
    before = clock.seconds();
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 2, PW_NO_DELAY), 2);
    EXPECT_LT(clock.seconds() - before, kTick);
    pwFlicClose(&ctx);
}

TEST_F(FlicFrames, PrefixChunkAndEmptyFrameAreWaitedForToo) {
    TestClock clock;
    FlicContext ctx = kit.open(flic({prefix({}), frame({})}, kFlc, 550));  // 10 ticks
    ASSERT_EQ(ctx.delay, 10);
    double before = clock.seconds();
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, 0), 1);
    EXPECT_NEAR(clock.seconds() - before, 20 * kTick, 1.5 * kTick);
    pwFlicClose(&ctx);
}

}  // namespace
