// SPDX-License-Identifier: MIT
// Decoding BMP files into the active buffer: the three depths, placement and clipping,
// the flags, the colour loading, refusals and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "platform/test_hooks.h"
#include "support/bmp_fixture.h"
#include "support/headless_env.h"

namespace {

using pwtest::BmpFixture;
using pwtest::bufferColor;
using pwtest::bufferPixel;

// Packs the channels as 0xRRGGBB, so a file colour and a palette entry can be compared as one
// number; {0x30, 0x20, 0x10} becomes 0x302010.
uint32_t rgbOf(const ColorTriple& c) { return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue; }
// Uses the same packing as rgbOf but leaves out peFlags, so equal results mean equal colours only.
// Tests that care about the flags compare peFlags or the whole entry.
uint32_t entryRgb(int i) {
    const PALETTEENTRY& e = pwState.logPalette.palPalEntry[i];
    return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
}

class BmpShow : public ::testing::Test {
protected:
    void SetUp() override { env.bindKit(); }
    // A failed ASSERT_EQ here returns from this helper only, not from the calling test. The fill
    // must come last, because the tests recognise undrawn pixels by it, usually 0xEE, including
    // those in the columns added to the buffer's width.
    void openBuffer(int w, int h, uint8_t fill = 0) {
        ASSERT_EQ(pwBufferOpen(pwBufferCreate(uint16_t(w), uint16_t(h))), 0);
        pwBufferColors();
        std::fill(pwState.bits, pwState.bits + pwState.pixelCount, fill);
    }
    // The default name is the same on each call, so a test that saves several pictures writes them
    // to one path; pass a name when two files must exist together.
    std::string save(const BmpFixture& f, const std::string& name = "a.bmp") { return saveBytes(f.bytes(), name); }
    std::string saveBytes(const std::vector<uint8_t>& bytes, const std::string& name = "raw.bmp") {
        std::string path = env.folder.file(name);
        pwtest::writeBytes(path, bytes);
        return path;
    }
    pwtest::Headless env;
};

// Builds a picture whose pixels are listed top row first, whatever order the file stores them in.
// With colors at 0 the file gets no colour table and the pixels range over all values of the
// depth.
BmpFixture picture(int w, int h, uint16_t bits, int colors) {
    BmpFixture f;
    f.width = w;
    f.height = h;
    f.bitsPerPixel = bits;
    f.colors = pwtest::distinctColors(colors);
    int levels = 1 << bits;
    // The steps of 3 and 7 make neighbouring pixels and rows differ, so a shifted row shows up.
    // The modulus keeps each index inside the table: with 8 bits and 16 colours, pixel (3, 1) is
    // (9 + 7) % 16 = 0.
    f.pixels = pwtest::indices(w, h, [&](int x, int y) { return (x * 3 + y * 7) % (colors ? std::min(colors, levels) : levels); });
    return f;
}

// The stored row length must be followed exactly, or every row after the first slips.
TEST_F(BmpShow, EachDepthUnpacksEveryRowInPlace) {
    // The sizes mix padded rows and partly used last bytes. A 4-bit row of 9 pixels takes 5 bytes
    // and is stored as 8; a 1-bit row of 17 takes 3 and is stored as 4; one of 31 fills 4 bytes
    // but for a single bit.
    struct Case {
        uint16_t bits;
        int width, height;
        uint16_t headerSize;
    } cases[] = {{8, 1, 5, 40}, {8, 13, 4, 40}, {4, 9, 6, 40}, {4, 10, 3, 12}, {1, 17, 5, 40},
                 {1, 8, 3, 12}, {4, 1, 3, 108}, {1, 31, 2, 124}};
    for (const Case& c : cases) {
        BmpFixture f = picture(c.width, c.height, c.bits, c.bits == 8 ? 256 : 1 << c.bits);
        f.headerSize = c.headerSize;
        openBuffer(c.width, c.height, 0xEE);
        ASSERT_EQ(pwShowBmp(save(f).c_str(), PW_KEEP_PALETTE), 0);
        // Pixels of 4 and 1 bits are drawn as their index plus 10, even when the palette is kept,
        // while 8-bit pixels are drawn unchanged under that flag.
        int offset = c.bits == 8 ? 0 : 10;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(bufferPixel(x, y), f.pixels[size_t(y * c.width + x)] + offset)
                    << c.bits << "-bit " << c.width << "x" << c.height << " at " << x << "," << y;
        // The columns the buffer adds to reach a multiple of 4 are not drawn.
        for (int x = c.width; x < pwState.width; ++x) ASSERT_EQ(bufferPixel(x, 0), 0xEE);
        // Each case needs a buffer of its own size, so the current one is closed and freed before
        // the next is opened.
        pwBufferClose();
        pwBufferFree(0);
    }
}

TEST_F(BmpShow, NibblesAndBitsComeHighFirstPlusTen) {
    BmpFixture four = picture(4, 1, 4, 16);
    std::vector<uint8_t> bytes = four.bytes();
    // Patches the first pixel byte after the file is built. 0x3A holds 3 in its high half and 10
    // in its low half, which must show as 13 and then 20.
    bytes[four.dataOffset()] = 0x3A;
    openBuffer(4, 1);
    ASSERT_EQ(pwShowBmp(saveBytes(bytes).c_str(), 0), 0);
    EXPECT_EQ(bufferPixel(0, 0), 13);
    EXPECT_EQ(bufferPixel(1, 0), 20);

    BmpFixture one = picture(8, 1, 1, 2);
    bytes = one.bytes();
    // Only the top bit is set, so the leftmost pixel has index 1 and shows as 11, and the other
    // seven have index 0 and show as 10.
    bytes[one.dataOffset()] = 0x80;
    openBuffer(8, 1);
    ASSERT_EQ(pwShowBmp(saveBytes(bytes).c_str(), 0), 0);
    const uint8_t want[] = {11, 10, 10, 10, 10, 10, 10, 10};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(bufferPixel(x, 0), want[x]) << x;
}

TEST_F(BmpShow, TheFirstStoredRowIsTheBottomOne) {
    BmpFixture f = picture(4, 100, 8, 0);
    // Each pixel holds its own row number counted from the top, so one byte is enough to tell
    // which row landed where.
    f.pixels = pwtest::indices(4, 100, [](int, int y) { return y; });
    openBuffer(4, 100);
    ASSERT_EQ(pwShowBmp(save(f).c_str(), PW_KEEP_PALETTE), 0);
    std::vector<uint8_t> bytes = f.bytes();
    // Checks the fixture first: the file really starts with row 99, so the checks below do test
    // the decoder's row order.
    EXPECT_EQ(bytes[f.dataOffset()], 99);
    EXPECT_EQ(bufferPixel(0, 99), 99);
    EXPECT_EQ(pwState.bits[0], 99) << "buffer storage is bottom-up too";
}

// Placement at the cursor, and clipping at every edge, of bottom-up and top-down rows;
// the buffer is 12 x 10.
TEST_F(BmpShow, PlacesAtTheCursorAndClipsAtTheEdges) {
    struct Case {
        const char* name;
        uint16_t flags;
        int16_t cursorX, cursorY;
        int width, height;
    } cases[] = {
        {"at the cursor", PW_AT_CURSOR, 5, 7, 3, 2},
        {"cursor ignored without the flag", 0, 5, 7, 3, 2},
        {"wider than the buffer", 0, 0, 0, 21, 4},
        {"taller than the buffer", 0, 0, 0, 5, 17},
        {"over the right and bottom edges", PW_AT_CURSOR, 9, 8, 6, 5},
        {"over the left and top edges", PW_AT_CURSOR, -3, -4, 8, 7},
        {"wholly outside", PW_AT_CURSOR, 12, 0, 3, 3},
    };
    for (const auto& c : cases) {
        for (uint16_t bits : {8, 4, 1}) for (bool topDown : {false, true}) {
            BmpFixture f = picture(c.width, c.height, bits, 1 << bits);
            // A negative height marks rows stored top first. f.pixels stays in top-first order
            // either way, so the expected image is the same for both.
            if (topDown) f.height = -c.height;
            openBuffer(12, 10, 0xEE);
            // The cursor is set in each case, with or without PW_AT_CURSOR, so the case without
            // the flag proves that a cursor of (5, 7) is ignored.
            pwState.cursorX = c.cursorX;
            pwState.cursorY = c.cursorY;
            ASSERT_EQ(pwShowBmp(save(f).c_str(), c.flags | PW_KEEP_PALETTE), 0) << c.name;
            int x0 = (c.flags & PW_AT_CURSOR) ? c.cursorX : 0, y0 = (c.flags & PW_AT_CURSOR) ? c.cursorY : 0;
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 12; ++x) {
                    // Turns a buffer position into a picture position. With the cursor at (-3,
                    // -4), buffer pixel (0, 0) is picture pixel (3, 4), which is index 4 * 8 + 3 =
                    // 35.
                    int ix = x - x0, iy = y - y0;
                    // Whatever falls outside the picture must still be 0xEE. For the case at x =
                    // 12 that is the whole buffer, yet the call must still return 0.
                    bool inside = ix >= 0 && iy >= 0 && ix < c.width && iy < c.height;
                    int want = inside ? f.pixels[size_t(iy * c.width + ix)] + (bits == 8 ? 0 : 10) : 0xEE;
                    ASSERT_EQ(bufferPixel(x, y), want) << c.name << ", " << bits << " bits" << (topDown ? ", top-down" : "")
                                                        << ", at " << x << "," << y;
                }
            pwBufferClose();
            pwBufferFree(0);
        }
    }
}

TEST_F(BmpShow, RefusesWhatItCannotShowAndDrawsNothing) {
    // Bitfields belong to 16 and 32 bits a pixel; 24-bit pixels have one layout only.
    BmpFixture rgb = picture(4, 2, 8, 0);
    rgb.bitsPerPixel = 24;
    rgb.compression = 3;
    rgb.pixels.clear();
    // Two rows of four 24-bit pixels take 24 bytes; the other 12 are the size of three 4-byte
    // masks, so the data is long enough with masks counted in.
    rgb.stored.assign(24 + 12, 0x55);
    std::vector<uint8_t> rgbBytes = rgb.bytes();
    // Each run-length form belongs to one depth.
    BmpFixture rle = picture(4, 2, 4, 16);
    rle.compression = 1;
    BmpFixture rle4 = picture(4, 2, 8, 16);
    rle4.compression = 2;
    BmpFixture noWidth = picture(4, 2, 8, 16);
    noWidth.width = 0;
    BmpFixture negativeWidth = picture(4, 2, 8, 16);
    negativeWidth.width = -4;
    BmpFixture twoBit = picture(4, 2, 8, 4);
    twoBit.bitsPerPixel = 2;
    std::vector<uint8_t> notBmp = picture(4, 2, 8, 16).bytes();
    notBmp[0] = 'X';
    std::vector<uint8_t> bitsLow8 = picture(4, 2, 8, 16).bytes();
    bitsLow8[28] = 8;
    bitsLow8[29] = 1;  // 264: only the low 8 bits count, so this is 8 bits

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // The expected return value: 2 when the bytes are not recognised as a BMP file, 3 when
        // they are but the format cannot be shown, and 0 when the picture is drawn.
        int16_t want;
    } cases[] = {
        {"24 bits with bitfields", rgbBytes, 3}, {"RLE8 of 4 bits", rle.bytes(), 3},
        {"RLE4 of 8 bits", rle4.bytes(), 3},     {"zero width", noWidth.bytes(), 3},
        {"negative width", negativeWidth.bytes(), 3}, {"2 bits", twoBit.bytes(), 3},
        {"not BM", notBmp, 2},            {"empty file", {}, 2},           {"just BM", {'B', 'M'}, 2},
        {"low 8 bits of the depth", bitsLow8, 0},
    };
    for (const auto& c : cases) {
        openBuffer(4, 2, 0xEE);
        // The copy is taken after openBuffer, which sets up the colours itself, so any later
        // difference comes from pwShowBmp.
        PALETTEENTRY before[256];
        std::copy(std::begin(pwState.logPalette.palPalEntry), std::end(pwState.logPalette.palPalEntry), before);
        EXPECT_EQ(pwShowBmp(saveBytes(c.bytes).c_str(), 0), c.want) << c.name;
        // Checked for the accepted file as well as the refused ones: each way out of the call must
        // leave no file open.
        EXPECT_EQ(pwState.file, HFILE_ERROR) << c.name << ": the file was left open";
        // A refusal has to come before the first change to pixels or palette. The one accepted
        // file is left out, since it may alter both.
        if (c.want != 0) {
            for (uint32_t p = 0; p < pwState.pixelCount; ++p) ASSERT_EQ(pwState.bits[p], 0xEE) << c.name;
            EXPECT_EQ(std::memcmp(before, pwState.logPalette.palPalEntry, sizeof before), 0) << c.name;
        }
        pwBufferClose();
        pwBufferFree(0);
    }
    // A buffer has to be open here, because without one the call returns 0 before it looks for the
    // file and the 1 for a missing file would not appear.
    openBuffer(4, 2);
    EXPECT_EQ(pwShowBmp(env.folder.file("missing.bmp").c_str(), 0), 1);
}

// The 16-byte form of the long header ends before a compression field: the bytes at
// offset 30 are already the colour table and must not refuse the file.
TEST_F(BmpShow, TheSixteenByteLongHeaderHasNoCompressionField) {
    BmpFixture f = picture(4, 2, 8, 16);
    // The file header takes 14 bytes, so with 16 more the colour table starts at offset 30, where
    // a 40-byte header keeps its compression field.
    f.headerSize = 16;
    f.colors[0] = {0x30, 0x20, 0x10};
    std::vector<uint8_t> bytes = f.bytes();
    // Guards the test itself: if these four bytes were zero, a decoder that wrongly read them as a
    // compression value would see no compression and pass.
    ASSERT_NE(pwtest::le32At(bytes, 30), 0u);
    openBuffer(4, 2);
    ASSERT_EQ(pwShowBmp(saveBytes(bytes).c_str(), 0), 0);
    // Row 1 starts at index 4 of f.pixels. Colours are compared rather than pixel values, because
    // loading an 8-bit table may move the indices.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(bufferColor(x, 1), rgbOf(f.colors[f.pixels[size_t(4 + x)]])) << x;
}

TEST_F(BmpShow, WithoutABufferNothingHappensAndNoFileIsOpened) {
    const std::string path = save(picture(4, 2, 8, 4));
    // The counter keeps running, so the test compares differences from this reading rather than
    // absolute values.
    const int opensBefore = platform::fileOpenCalls();
    EXPECT_EQ(pwShowBmp(path.c_str(), 0), 0);
    EXPECT_EQ(platform::fileOpenCalls(), opensBefore);
    // A missing file gives 1 when a buffer is open; the 0 here shows that the buffer is checked
    // before the file.
    EXPECT_EQ(pwShowBmp(env.folder.file("missing.bmp").c_str(), 0), 0);
    EXPECT_EQ(platform::fileOpenCalls(), opensBefore);
    // With a buffer the same file is opened: the count does see the display's opens.
    openBuffer(4, 2);
    EXPECT_EQ(pwShowBmp(path.c_str(), 0), 0);
    EXPECT_EQ(platform::fileOpenCalls(), opensBefore + 1);
}

TEST_F(BmpShow, LoadsFourAndOneBitColoursFromEntryTen) {
    struct Case {
        uint16_t bits, headerSize;
        int colors;
    } cases[] = {{4, 12, 16}, {4, 40, 12}, {1, 40, 2}, {1, 12, 1}};
    for (const Case& c : cases) {
        BmpFixture f = picture(8, 2, c.bits, c.colors);
        f.headerSize = c.headerSize;
        openBuffer(8, 2);
        PALETTEENTRY before[256];
        std::copy(std::begin(pwState.logPalette.palPalEntry), std::end(pwState.logPalette.palPalEntry), before);
        ASSERT_EQ(pwShowBmp(save(f).c_str(), 0), 0);
        for (int e = 0; e < 256; ++e) {
            // Only as many entries as the file has colours may change. With 12 colours in a 4-bit
            // file those are entries 10 to 21, and entry 22 onwards must stay as it was.
            bool loaded = e >= 10 && e < 10 + c.colors;
            const PALETTEENTRY& now = pwState.logPalette.palPalEntry[e];
            if (loaded) {
                EXPECT_EQ(entryRgb(e), rgbOf(f.colors[size_t(e - 10)])) << "entry " << e;
                EXPECT_EQ(now.peFlags, PC_RESERVED);
            } else {
                // Compares the whole entry, flags included, so setting PC_RESERVED on an entry
                // outside the loaded range also fails.
                EXPECT_EQ(std::memcmp(&now, &before[e], sizeof now), 0) << "entry " << e << " changed";
            }
        }
        for (int x = 0; x < 8; ++x) EXPECT_EQ(bufferColor(x, 0), rgbOf(f.colors[f.pixels[size_t(x)]]));
        pwBufferClose();
        pwBufferFree(0);
    }
}

TEST_F(BmpShow, EightBitColoursAreReducedUnlessFlagEight) {
    // 250 distinct colours in use: 14 must merge.
    BmpFixture f = picture(50, 5, 8, 250);
    // Uses each index from 0 to 249 exactly once, so no colour can be dropped merely because no
    // pixel needs it.
    f.pixels = pwtest::indices(50, 5, [](int x, int y) { return y * 50 + x; });
    openBuffer(52, 5);
    ASSERT_EQ(pwShowBmp(save(f).c_str(), 0), 0);
    std::set<int> used;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 50; ++x) {
            uint8_t v = bufferPixel(x, y);
            ASSERT_GE(v, 10);
            ASSERT_LE(v, 245);
            used.insert(v);
        }
    // Entries 10 to 245 are 236 places, the most that the reduced picture can use.
    EXPECT_LE(used.size(), 236u);
    // Every shown colour is one of the file's, unaveraged.
    for (int v : used) {
        bool fromFile = false;
        for (const ColorTriple& c : f.colors) fromFile |= rgbOf(c) == entryRgb(v);
        EXPECT_TRUE(fromFile) << "entry " << v;
    }

    // Flag 8: the pixels stay the file's bytes and entries 10 to 245 take its entries 10 to 245.
    openBuffer(52, 5);
    // Read before the second show, to prove that entry 0 keeps its colour although the file's
    // table has its own entry 0.
    uint32_t system0 = entryRgb(0);
    ASSERT_EQ(pwShowBmp(save(f).c_str(), PW_NO_REDUCTION), 0);
    // The file's pixel is 1 * 50 + 7 = 57 and must arrive unchanged, as the table is loaded at
    // matching positions.
    EXPECT_EQ(bufferPixel(7, 1), 57);
    for (int e = 10; e < 246; ++e) EXPECT_EQ(entryRgb(e), rgbOf(f.colors[size_t(e)])) << e;
    EXPECT_EQ(entryRgb(0), system0);
}

TEST_F(BmpShow, FlagOneDrawsTheSamePixelsAndLeavesThePaletteAlone) {
    for (uint16_t bits : {8, 4, 1}) {
        BmpFixture f = picture(6, 3, bits, 1 << bits);
        openBuffer(8, 3);
        PALETTEENTRY before[256];
        std::copy(std::begin(pwState.logPalette.palPalEntry), std::end(pwState.logPalette.palPalEntry), before);
        ASSERT_EQ(pwShowBmp(save(f).c_str(), PW_KEEP_PALETTE), 0);
        EXPECT_EQ(std::memcmp(before, pwState.logPalette.palPalEntry, sizeof before), 0) << bits;
        // Checks the picture's last pixel, at index 2 * 6 + 5 = 17, which is right only if all
        // rows were stepped over correctly.
        EXPECT_EQ(bufferPixel(5, 2), f.pixels[17] + (bits == 8 ? 0 : 10)) << bits;
    }
}

TEST_F(BmpShow, AFileWithoutATableDrawsButLoadsNoColours) {
    BmpFixture f = picture(4, 2, 8, 0);
    // The values run from 200 to 204, so pixel (3, 1) holds 200 + 3 + 1 = 204, and with no table
    // in the file it must be drawn as that number.
    f.pixels = pwtest::indices(4, 2, [](int x, int y) { return 200 + x + y; });
    openBuffer(4, 2);
    PALETTEENTRY before[256];
    std::copy(std::begin(pwState.logPalette.palPalEntry), std::end(pwState.logPalette.palPalEntry), before);
    ASSERT_EQ(pwShowBmp(save(f).c_str(), 0), 0);
    EXPECT_EQ(bufferPixel(3, 1), 204) << "not remapped: no reduction ran";
    EXPECT_EQ(std::memcmp(before, pwState.logPalette.palPalEntry, sizeof before), 0);
}

TEST_F(BmpShow, FlagFourDecodesTheBytesAlreadyInTheIoBuffer) {
    BmpFixture f = picture(9, 4, 4, 16);
    openBuffer(12, 4);
    // This first show leaves the file's bytes in the I/O buffer, which the later call depends on.
    // The file is small enough for that: a 118-byte head and four rows of 8 bytes.
    ASSERT_EQ(pwShowBmp(save(f).c_str(), 0), 0);
    std::vector<uint8_t> first(pwState.bits, pwState.bits + pwState.pixelCount);
    // Clears the pixels so that a match with the first result can only come from drawing again.
    std::fill(pwState.bits, pwState.bits + pwState.pixelCount, 0);
    // With the file gone, the second call can get its data only from memory.
    std::filesystem::remove(env.folder.file("a.bmp"));
    ASSERT_EQ(pwShowBmp(nullptr, PW_FROM_MEMORY), 0);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), pwState.bits));

    // Bytes that are not a BMP file in the I/O buffer.
    pwState.ioBuffer[0] = 'Q';
    // Changing the first byte from B breaks the signature, and the call must report it with the
    // same 2 as for a file on disk.
    EXPECT_EQ(pwShowBmp(nullptr, PW_FROM_MEMORY), 2);
}

// The 12 x 200 8-bit picture is 2400 bytes of rows behind a 1078-byte head: its rows
// straddle the 4096-byte refill, and a second file puts its pixels beyond the first block.
TEST_F(BmpShow, ReadsOnAcrossBlocksAndToAFarPixelOffset) {
    for (uint32_t gap : {0u, 5000u, 60000u}) {
        // Rows of 13 pixels are stored as 16 bytes, so 300 rows take 4800 and cross a 4096-byte
        // block edge even without a gap. A gap of 5000 moves the first pixel to offset 6078, past
        // the first block.
        BmpFixture f = picture(13, 300, 8, 256);
        f.gap = gap;
        f.pixels = pwtest::indices(13, 300, [](int x, int y) { return (x * 31 + y * 17) & 255; });
        openBuffer(16, 300);
        ASSERT_EQ(pwShowBmp(save(f).c_str(), PW_KEEP_PALETTE), 0) << gap;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 13; ++x) ASSERT_EQ(bufferPixel(x, y), f.pixels[size_t(y * 13 + x)]) << gap << " " << x << "," << y;
        pwBufferClose();
        pwBufferFree(0);
    }
}

// Rows of 1000 stored bytes meet the 4096-byte block edges at ever other columns; the
// picture is cut on the left and on the right.
TEST_F(BmpShow, RowsAcrossBlockEdgesAreWholeWhereverTheyAreCut) {
    for (uint16_t bits : {8, 4, 1}) {
        // Gives 1000, 2000 and 8000 pixels for 8, 4 and 1 bits, each exactly 1000 stored bytes.
        // After the 1078-byte head of the 8-bit file, the first block edge falls at byte 18 of the
        // fourth stored row.
        const int width = 8000 / bits, height = 40;
        BmpFixture f = picture(width, height, bits, 1 << bits);
        f.pixels = pwtest::indices(width, height, [&](int x, int y) { return (x * 7 + y * 13) % (1 << bits); });
        // The buffer is 10 columns narrower than the picture. With the cursor at -3, three columns
        // are lost on the left and seven on the right.
        openBuffer(static_cast<uint16_t>(width - 10), height);
        pwState.cursorX = -3;
        pwState.cursorY = 0;
        ASSERT_EQ(pwShowBmp(save(f).c_str(), PW_AT_CURSOR | PW_KEEP_PALETTE), 0) << bits;
        const int off = bits == 8 ? 0 : 10;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width - 10; ++x)
                ASSERT_EQ(bufferPixel(x, y), f.pixels[size_t(y * width + x + 3)] + off) << bits << ": " << x << "," << y;
        pwBufferClose();
        pwBufferFree(0);
    }
}

TEST_F(BmpShow, RowsWiderThanTheOldLineBufferAreDecoded) {
    for (uint16_t bits : {8, 4, 1}) {
        // The largest value a signed 16-bit number holds. At 8 bits a stored row is then 32768
        // bytes, eight times the 4096-byte block.
        int width = 32767;
        BmpFixture f = picture(width, 2, bits, 1 << std::min<int>(bits, 8));
        openBuffer(width, 2);
        ASSERT_EQ(pwShowBmp(save(f).c_str(), PW_KEEP_PALETTE), 0);
        int off = bits == 8 ? 0 : 10;
        // Samples the first and last columns and a few between them, in both rows, instead of
        // comparing all 32767.
        for (int x : {0, 2559, 2560, 5000, width - 1}) {
            EXPECT_EQ(bufferPixel(x, 0), f.pixels[size_t(x)] + off) << bits << " at " << x;
            EXPECT_EQ(bufferPixel(x, 1), f.pixels[size_t(width + x)] + off) << bits << " at " << x;
        }
        pwBufferClose();
        pwBufferFree(0);
    }
}

TEST_F(BmpShow, LongTablesAreCutToWhatThePaletteHolds) {
    // 300 entries in an 8-bit file: the first 256 are the colours.
    BmpFixture eight = picture(16, 1, 8, 300);
    // Uses the indices 240 to 255, the last ones a table of 256 can serve, so cutting the table
    // any shorter would show.
    eight.pixels = pwtest::indices(16, 1, [](int x, int) { return 240 + x; });
    openBuffer(16, 1);
    ASSERT_EQ(pwShowBmp(save(eight).c_str(), 0), 0);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(bufferColor(x, 0), rgbOf(eight.colors[size_t(240 + x)])) << x;
    // 250 entries in a 4-bit file: entries 10 to 255 hold 246 of them.
    BmpFixture four = picture(16, 1, 4, 250);
    four.pixels = pwtest::indices(16, 1, [](int x, int) { return x; });
    ASSERT_EQ(pwShowBmp(save(four).c_str(), 0), 0);
    // Entry 10 takes the file's colour 0 and entry 255 its colour 245; the last four of the 250
    // have no place.
    for (int e = 10; e < 256; ++e) EXPECT_EQ(entryRgb(e), rgbOf(four.colors[size_t(e - 10)])) << e;
    for (int x = 0; x < 16; ++x) EXPECT_EQ(bufferColor(x, 0), rgbOf(four.colors[size_t(x)])) << x;
}

// The data ends during the third stored row: the rest of that row keeps the bytes of
// the row before, and the rows above repeat the line buffer. The call still succeeds.
TEST_F(BmpShow, ATruncatedFileStillDrawsEveryRow) {
    struct Cut {
        int bits;
        size_t rowBytes;         // one stored row of 8 pixels
        // Traced for 4 bits, where a pixel is (x + y) % 16 plus 10: the one byte left of row 2
        // gives 12 and 13, and row 3 supplies 15 to 20 from column 2 on.
        uint8_t shownCut[8];     // image row 2: its first stored byte, then row 3's
    };
    for (const Cut& c : {Cut{8, 8, {20, 21, 22, 33, 34, 35, 36, 37}},
                         Cut{4, 4, {12, 13, 15, 16, 17, 18, 19, 20}}}) {
        BmpFixture f = picture(8, 5, c.bits, c.bits == 8 ? 0 : 16);
        f.pixels = pwtest::indices(8, 5, [&](int x, int y) { return c.bits == 8 ? 10 * y + x : (x + y) % 16; });
        std::vector<uint8_t> bytes = f.bytes();
        // Keeps two whole stored rows and the start of the third: 3 bytes, or three pixels, at 8
        // bits and 1 byte, or two pixels, at 4 bits.
        bytes.resize(f.dataOffset() + 2 * c.rowBytes + (c.bits == 8 ? 3 : 1));
        openBuffer(8, 5, 0xEE);
        ASSERT_EQ(pwShowBmp(saveBytes(bytes).c_str(), PW_KEEP_PALETTE), 0) << c.bits;
        // Stored row 0 is image row 4, row 1 image row 3, row 2 (cut) image row 2.
        EXPECT_EQ(bufferPixel(0, 4), c.bits == 8 ? 40 : 14) << c.bits;
        // The last pixel of the second stored row, the last one the file holds whole: 10 * 3 + 7 =
        // 37 at 8 bits, and 7 + 3 + 10 = 20 at 4 bits.
        EXPECT_EQ(bufferPixel(7, 3), c.bits == 8 ? 37 : 20) << c.bits;
        for (int y : {2, 1, 0})
            for (int x = 0; x < 8; ++x) EXPECT_EQ(bufferPixel(x, y), c.shownCut[x]) << c.bits << ": " << x << "," << y;
    }
}

}  // namespace
