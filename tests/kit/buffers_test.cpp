// SPDX-License-Identifier: MIT
// The 32 buffer slots, filling and pasting, on the plain-bitmap and the WinG path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/test_hooks.h"
#include "support/headless_env.h"

namespace {

// Drives the kit's buffer calls in a headless environment, once with the plain-bitmap path and
// once with WinG, as the parameter says. A test creates a buffer, opens it, draws through the
// shared pwState and then checks either the pixel bytes or what a paste put on the emulated
// screen. Opening comes before drawing, because fills and pastes act on the active buffer. The
// slots outlive a single call, so teardown closes the active buffer and then empties the whole
// table.
class Buffers : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        env = std::make_unique<pwtest::Headless>(24, GetParam(), 40, 100);
        env->bindKit();
        // Without this check a WinG run that fell back to plain bitmaps would pass without testing
        // WinG.
        ASSERT_EQ(pwState.wingDC != 0, GetParam());
    }
    void TearDown() override {
        // Close first: pwBufferFree leaves the active buffer allocated, so its slot would stay
        // taken in the next test.
        pwBufferClose();
        for (int16_t i = 0; i < kPwSlots; ++i) pwBufferFree(i);
    }
    std::unique_ptr<pwtest::Headless> env;
};

TEST_P(Buffers, SlotTableFillsReusesAndRefuses) {
    for (int i = 0; i < kPwSlots; ++i) ASSERT_EQ(pwBufferCreate(4, 4), i);
    EXPECT_EQ(pwBufferCreate(4, 4), -1);
    pwBufferFree(7);
    // The table was full, so the slot just freed is the one place left.
    EXPECT_EQ(pwBufferCreate(9, 1), 7);
    // 32 is the first number past the table; -1 and -2 are what a failed pwBufferCreate returns,
    // so its result can be passed on unchecked and is refused.
    for (int16_t bad : {int16_t{32}, int16_t{-2}, int16_t{-1}, int16_t{1000}})
        EXPECT_EQ(pwBufferOpen(bad), -1) << bad;
    pwBufferFree(9);
    // A handle in range whose slot is empty gives -2, distinct from the -1 for a number outside
    // the table.
    EXPECT_EQ(pwBufferOpen(9), -2);
    // Frees of bad handles are ignored.
    pwBufferFree(-2);
    pwBufferFree(32);
}

TEST_P(Buffers, WidthIsRaisedToAMultipleOfFour) {
    int16_t b = pwBufferCreate(1, 1);
    ASSERT_EQ(pwBufferOpen(b), 0);
    EXPECT_EQ(pwGetMaxX(), 3);
    EXPECT_EQ(pwGetMaxY(), 0);
    pwBufferClose();
    // 101 is raised to 104, and 104 * 3 rows gives 312 pixels; the height is kept as asked.
    b = pwBufferCreate(101, 3);
    pwBufferOpen(b);
    EXPECT_EQ(pwState.width, 104);
    EXPECT_EQ(pwState.stride, 104);
    EXPECT_EQ(pwState.pixelCount, 312u);
    EXPECT_EQ(pwState.clipMaxX, 103);
    EXPECT_EQ(pwState.clipMaxY, 2);
    for (uint32_t i = 0; i < pwState.pixelCount; ++i) ASSERT_EQ(pwState.bits[i], 0);
}

TEST_P(Buffers, RefusesMoreThan256MiBOfPixels) {
    EXPECT_EQ(pwBufferCreate(65535, 65535), -2);
    EXPECT_EQ(pwBufferCreate(65533, 1), -2);  // would wrap to a width of 0
    // 16388 * 16384 is 65536 pixels over the limit of 268435456.
    EXPECT_EQ(pwBufferCreate(16385, 16384), -2);  // raised to 16388 wide: just over
    EXPECT_EQ(pwBufferCreate(16384, 16384), 0);     // exactly 256 MiB is allowed
    pwBufferFree(0);
    EXPECT_EQ(pwBufferCreate(4, 4), 0);  // the refusals left every slot free
}

TEST_P(Buffers, FreeingTheActiveBufferDoesNothing) {
    int16_t b = pwBufferCreate(8, 8);
    pwBufferOpen(b);
    pwBufferFree(b);
    EXPECT_NE(pwState.buffers[b].bits, nullptr);
    pwSetColor(42);
    pwFillPage();
    // Byte 63 is the last of 8 * 8, so the whole buffer is still there and writable.
    EXPECT_EQ(pwState.bits[63], 42);
}

TEST_P(Buffers, FillCoversMoreThan64KiB) {
    int16_t b = pwBufferCreate(320, 240);
    pwBufferOpen(b);
    pwSetColor(0x1FF);  // the low byte counts
    EXPECT_EQ(pwState.colorByte, 0xFF);
    EXPECT_EQ(pwState.fillWord, 0xFFFF);
    pwFillPage();
    for (uint32_t i = 0; i < 76800; ++i) ASSERT_EQ(pwState.bits[i], 0xFF) << i;
}

TEST_P(Buffers, OperationsWithoutAnActiveBufferChangeNothing) {
    int16_t b = pwBufferCreate(4, 4);
    pwBufferOpen(b);
    pwBufferColors();
    // Colour 25 is white, like the untouched screen, so a later paste of red 38 would show up in
    // the last check.
    pwSetColor(25);
    pwFillPage();
    pwPaste(0, 3, 0, 3, 0, 39, 0, 99);
    pwBufferClose();
    // The closed buffer's size is still answered.
    EXPECT_EQ(pwGetMaxX(), 3);
    EXPECT_EQ(pwGetMaxY(), 3);
    int changes = env->screen().surfaceChanges;
    pwSetColor(38);
    EXPECT_EQ(pwFillPage(), 0);
    EXPECT_EQ(pwBufferColors(), 0);
    EXPECT_EQ(pwPaste(0, 3, 0, 3, 0, 39, 0, 99), 0);
    EXPECT_EQ(env->screen().surfaceChanges, changes);
    // Read through the slot table, since no buffer is active any more.
    EXPECT_EQ(pwState.buffers[b].bits[0], 25);
    EXPECT_TRUE(env->allShown(0xFFFFFF));
}

// Row y of a 100-row buffer carries colour 10 + y % 200 in every column.
void paintRows() {
    for (int y = 0; y < 100; ++y) {
        // Rows are stored bottom up: the top row, y = 0, lies last in memory.
        uint8_t* row = pwState.bits + (pwState.maxY - y) * pwState.stride;
        for (int x = 0; x < pwState.width; ++x) row[x] = static_cast<uint8_t>(10 + y);
    }
}

TEST_P(Buffers, PastingTheTopTenRowsShowsThoseRows) {
    int16_t b = pwBufferCreate(40, 100);
    pwBufferOpen(b);
    pwBufferColors();
    paintRows();
    pwPaste(0, 39, 0, 9, 0, 39, 0, 9);
    for (int y = 0; y < 10; ++y) {
        // Index i shows defaultColors[i - 8], so row 0, painted with 10, has entry 2.
        const ColorTriple& c = defaultColors[10 + y - 8];
        uint32_t rgb = (c.red << 16) | (c.green << 8) | c.blue;
        EXPECT_EQ(env->shown(0, y), rgb) << "row " << y;
        EXPECT_EQ(env->shown(39, y), rgb) << "row " << y;
    }
    EXPECT_EQ(env->shown(0, 10), 0xFFFFFFu);  // nothing below the pasted rows
}

TEST_P(Buffers, PasteStretchesByWholeSteps) {
    int16_t b = pwBufferCreate(4, 2);
    pwBufferOpen(b);
    pwBufferColors();
    // Columns 0..3 of the top row: colours 38 (red), 25 (white), 10 (black), 30 (blue);
    // bottom row all black.
    const uint8_t top[4] = {38, 25, 10, 30};
    std::copy(top, top + 4, pwState.bits + pwState.stride);
    std::fill(pwState.bits, pwState.bits + 4, 10);
    pwPaste(0, 3, 0, 1, 0, 39, 0, 99);  // 10 times wider, 50 times taller
    const uint32_t want[4] = {0xFF0000, 0xFFFFFF, 0x000000, 0x0000FF};
    for (int x = 0; x < 40; ++x) EXPECT_EQ(env->shown(x, 49), want[x / 10]) << x;
    EXPECT_EQ(env->shown(5, 50), 0u);
    EXPECT_EQ(env->shown(39, 99), 0u);
}

INSTANTIATE_TEST_SUITE_P(PlainAndWinG, Buffers, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "WinG" : "Plain"; });

TEST(BufferColors, PlainPathTablesFollowTheColourMode) {
    for (int depth : {8, 24}) {
        pwtest::Headless env(depth);
        env.bindKit();
        int16_t b = pwBufferCreate(4, 1);
        pwBufferOpen(b);
        pwBufferColors();
        if (depth == 8) {
            // On an 8-bit display the table is 256 two-byte palette indices, 512 bytes ending
            // where the pixels begin.
            const auto* indices = reinterpret_cast<const uint16_t*>(pwState.bits - 512);
            for (int i = 0; i < 256; ++i) ASSERT_EQ(indices[i], i);
        } else {
            // At 24 bits it holds 256 four-byte colours instead, hence 1024 bytes.
            const auto* table = reinterpret_cast<const RGBQUAD*>(pwState.bits - 1024);
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(std::memcmp(&table[i], &pwState.colorTable[i], 4), 0) << i;
        }
        pwBufferClose();
        pwBufferFree(b);
    }
}

TEST(WinGBuffers, CloseGivesTheDCItsFirstBitmapBack) {
    pwtest::Headless env(8, true);
    env.bindKit();
    int16_t a = pwBufferCreate(4, 4), b = pwBufferCreate(8, 8);
    EXPECT_EQ(platform::wingBitmapCount(), 2);
    HBITMAP first = pwState.wingSavedBitmap;
    ASSERT_NE(first, 0);
    pwBufferOpen(a);
    // Opening b while a is still selected must not replace the saved bitmap with a's.
    pwBufferOpen(b);
    pwBufferClose();
    EXPECT_EQ(pwState.wingSavedBitmap, 0);
    // SelectObject returns the bitmap it replaces, so getting first back proves that closing had
    // selected it again.
    EXPECT_EQ(SelectObject(pwState.wingDC, first), first);
    pwBufferFree(a);
    pwBufferFree(b);
    EXPECT_EQ(platform::wingBitmapCount(), 0);
}

}  // namespace
