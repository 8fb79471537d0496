// SPDX-License-Identifier: MIT
// Flic headers, open, skip, rewind and close.
#include <gtest/gtest.h>

#include "support/flic_env.h"
#include "support/test_names.h"

namespace {

using namespace pwtest::flic;

// A well-formed 320x200 FLC header with 7 frames, followed by whatever the case adds.
Bytes flcHeader() { return header(kFlc, 7, 320, 200, 0); }

Bytes withType(uint16_t type) {
    Bytes h = flcHeader();
    h[4] = static_cast<uint8_t>(type);
    h[5] = static_cast<uint8_t>(type >> 8);
    return h;
}

Bytes shortHeader() {
    Bytes h = flcHeader();
    h.pop_back();
    return h;
}

struct HeaderCase {
    const char* name;
    Bytes bytes;
    int16_t result;
};

class FlicHeaderCheck : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(FlicHeaderCheck, HeaderAndOpenAgreeAndLeaveNothingOpen) {
    const HeaderCase& c = GetParam();
    pwtest::FlicKit kit(4, 4);
    std::string path = kit.save("h.flc", c.bytes);
    int files = pwtest::openFileCount();

    uint8_t head[128] = {};
    EXPECT_EQ(pwFlicHeader(path.c_str(), head), c.result);
    // The header buffer holds what was read, also when it is refused.
    size_t read = std::min<size_t>(c.bytes.size(), 128);
    EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.begin() + read, head));
    EXPECT_EQ(pwtest::openFileCount(), files);

    FlicContext ctx{77, 55, 1, 2, 3, 4, 5};
    EXPECT_EQ(pwFlicOpen(path.c_str(), &ctx), c.result);
    if (c.result != 0) {
        EXPECT_EQ(ctx.handle, 77);  // left as it was
        EXPECT_EQ(ctx.position, 55u);
        EXPECT_EQ(pwtest::openFileCount(), files);
        // The size query looks at the type alone.
        bool flicType = head[5] == 0xAF && (head[4] == 0x11 || head[4] == 0x12);
        int16_t w = 0, h = 0;
        EXPECT_EQ(pwFlicSize(head, &w, &h), 0);
        EXPECT_EQ(w, flicType ? 320 : -1);
        EXPECT_EQ(h, flicType ? 200 : -1);
        return;
    }
    EXPECT_EQ(pwtest::openFileCount(), files + 1);
    EXPECT_EQ(ctx.position, 128u);
    EXPECT_EQ(ctx.frames, 7);
    EXPECT_EQ(ctx.width, 320);
    EXPECT_EQ(ctx.height, 200);
    EXPECT_EQ(ctx.fromMemory, 0);
    EXPECT_EQ(pwtest::FlicKit::filePosition(ctx.handle), 128);
    // A file of nothing but the header decodes no frame.
    EXPECT_EQ(pwFlicPlayFrames(&ctx, 1, PW_NO_DELAY), 0);
    int16_t w = 0, h = 0;
    EXPECT_EQ(pwFlicSize(head, &w, &h), 0);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(pwFlicClose(&ctx), 0);
    EXPECT_EQ(pwtest::openFileCount(), files);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, FlicHeaderCheck,
    ::testing::Values(HeaderCase{"Exactly128BytesOfFlc", flcHeader(), 0},
                      HeaderCase{"Fli", header(kFli, 7, 320, 200, 0), 0},
                      HeaderCase{"Only127Bytes", shortHeader(), -2},
                      HeaderCase{"TypeAF13", withType(0xAF13), -2},
                      HeaderCase{"TypeAF10", withType(0xAF10), -2},
                      HeaderCase{"Empty", Bytes{}, -2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FlicHeader, MissingFileCannotBeOpened) {
    pwtest::FlicKit kit(4, 4);
    uint8_t head[128];
    FlicContext ctx{};
    std::string path = kit.env.folder.file("absent.fli");
    EXPECT_EQ(pwFlicHeader(path.c_str(), head), -1);
    EXPECT_EQ(pwFlicOpen(path.c_str(), &ctx), -1);
}

struct DelayCase {
    uint16_t type;
    uint32_t speed;
    uint16_t delay;
};

class FlicDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P(FlicDelay, ComesFromTheSpeed) {
    const DelayCase& c = GetParam();
    pwtest::FlicKit kit(4, 4);
    FlicContext ctx = kit.open(header(c.type, 1, 8, 8, c.speed));
    EXPECT_EQ(ctx.delay, c.delay) << std::hex << c.type << std::dec << " speed " << c.speed;
    pwFlicClose(&ctx);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, FlicDelay,
    ::testing::Values(
        // FLI: 1/70 s units, speed x 1429 / 5500.
        DelayCase{kFli, 0, 0}, DelayCase{kFli, 3, 0}, DelayCase{kFli, 4, 1}, DelayCase{kFli, 70, 18},
        DelayCase{kFli, 65535, 17027},
        // FLC: milliseconds / 55; a speed too large for 16 bits waits the longest delay.
        DelayCase{kFlc, 54, 0}, DelayCase{kFlc, 55, 1}, DelayCase{kFlc, 1000, 18},
        DelayCase{kFlc, 3604479, 65535}, DelayCase{kFlc, 3604480, 65535},
        DelayCase{kFlc, 0xFFFFFFFF, 65535}),
    [](const auto& p) {
        const DelayCase& c = p.param;
        return std::string(c.type == kFli ? "Fli" : "Flc") + "Speed" + std::to_string(c.speed) + "GivesDelay" +
               std::to_string(c.delay);
    });

// Two frame-level chunks after the header: a prefix of 10 bytes and a frame of 16.
Bytes twoChunks() { return file(flcHeader(), {prefix(Bytes(4, 0xAA)), frame({})}); }

TEST(FlicSkip, CountsWholeChunksAndStopsAtTheEnd) {
    pwtest::FlicKit kit(4, 4);
    FlicContext ctx = kit.open(twoChunks());
    // The prefix counts as a chunk like any other.
    EXPECT_EQ(pwFlicSkip(&ctx, 3), 2);
    EXPECT_EQ(pwtest::FlicKit::filePosition(ctx.handle), 128 + 10 + 16);
    EXPECT_EQ(pwFlicSkip(&ctx, 1), 0);
    EXPECT_EQ(pwFlicSkip(&ctx, 0), 0);
    EXPECT_EQ(pwtest::FlicKit::filePosition(ctx.handle), 128 + 10 + 16);
    // Rewinding returns to the first chunk; skipping one then lands on the second.
    EXPECT_EQ(pwFlicSkip(&ctx, -1), 0);
    EXPECT_EQ(pwtest::FlicKit::filePosition(ctx.handle), 128);
    EXPECT_EQ(ctx.position, 128u);
    EXPECT_EQ(pwFlicSkip(&ctx, 1), 1);
    EXPECT_EQ(pwtest::FlicKit::filePosition(ctx.handle), 138);
    EXPECT_EQ(ctx.position, 128u);  // skipping works on the file alone
    pwFlicClose(&ctx);
}

TEST(FlicSkip, RewindRightAfterOpenStaysAtTheFirstChunk) {
    pwtest::FlicKit kit(4, 4);
    FlicContext ctx = kit.open(twoChunks());
    EXPECT_EQ(pwFlicSkip(&ctx, -5), 0);
    EXPECT_EQ(pwtest::FlicKit::filePosition(ctx.handle), 128);
    pwFlicClose(&ctx);
}

}  // namespace
