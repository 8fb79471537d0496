// SPDX-License-Identifier: MIT
// The BMP header queries: what passes the header test, the size each form gives, and
// the colour table each form gives.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/bmp_fixture.h"
#include "support/headless_env.h"

namespace {

using pwtest::BmpFixture;

// Each test builds a BMP in memory with BmpFixture, changes the one field or byte it is about, and
// stores it in the temporary folder through save or saveBytes. The returned path goes to
// pwBmpHeader or pwBmpPalette, while pwBmpSize is given the 54-byte record directly. No test here
// opens a buffer. Results also show in the shared pwState (ioCount, file, lineBuffer), where a
// later call can replace what an earlier one left, so some checks depend on call order.
class BmpQueries : public ::testing::Test {
protected:
    std::string save(const BmpFixture& f, const std::string& name = "a.bmp") {
        std::string path = env.folder.file(name);
        pwtest::writeBytes(path, f.bytes());
        return path;
    }
    // For bytes changed or cut after the fixture laid them out. Its default name differs from
    // save's, but two calls with the same name overwrite one file.
    std::string saveBytes(const std::vector<uint8_t>& bytes, const std::string& name = "raw.bmp") {
        std::string path = env.folder.file(name);
        pwtest::writeBytes(path, bytes);
        return path;
    }
    pwtest::Headless env;
};

// The depth is not set here, so it stays at BmpFixture's default until a caller overrides it.
// Pixel values run up to w + h - 2 whatever the table holds: 4 x 1 with one colour still stores
// values up to 3.
BmpFixture eightBit(int w, int h, int colors) {
    BmpFixture f;
    f.width = w;
    f.height = h;
    f.colors = pwtest::distinctColors(colors);
    f.pixels = pwtest::indices(w, h, [](int x, int y) { return x + y; });
    return f;
}

TEST_F(BmpQueries, HeaderPassesOnlyTheSignatureAndTheLength) {
    // A 1 x 1 short-form 1-bit file is well formed but only 26 + 6 + 4 = 36 bytes long.
    BmpFixture tiny;
    tiny.headerSize = 12;
    tiny.width = tiny.height = 1;
    tiny.bitsPerPixel = 1;
    tiny.colors = pwtest::distinctColors(2);
    tiny.pixels = {1};
    ASSERT_EQ(tiny.bytes().size(), 36u);
    BmpFixture rgb = eightBit(3, 2, 0);
    rgb.bitsPerPixel = 24;
    BmpFixture rle = eightBit(3, 2, 4);
    rle.compression = 1;
    std::vector<uint8_t> notBmp = eightBit(3, 2, 4).bytes();
    notBmp[1] = 'A';

    uint8_t header[kPwBmpHeaderSize];
    // -2 means the file opened but is too short or lacks the signature; -1 means it could not be
    // opened as a file.
    EXPECT_EQ(pwBmpHeader(save(tiny, "tiny.bmp").c_str(), header), -2);
    EXPECT_EQ(pwBmpHeader(saveBytes(notBmp).c_str(), header), -2);
    EXPECT_EQ(pwBmpHeader(env.folder.file("missing.bmp").c_str(), header), -1);
    EXPECT_EQ(pwBmpHeader(env.folder.path().c_str(), header), -1) << "a folder is no file";
    EXPECT_EQ(pwBmpHeader(save(rle, "rle.bmp").c_str(), header), 0);
    // This call has to stay last: header and pwState.ioCount are overwritten by each successful
    // read, and the checks below compare them with the rgb file.
    EXPECT_EQ(pwBmpHeader(save(rgb, "rgb.bmp").c_str(), header), 0);
    // The record is the file's first 54 bytes as stored.
    std::vector<uint8_t> stored = rgb.bytes();
    EXPECT_TRUE(std::equal(header, header + kPwBmpHeaderSize, stored.begin()));
    EXPECT_EQ(pwState.ioCount, kPwBmpHeaderSize);
}

TEST_F(BmpQueries, SizeComesFromTheFieldsOfEachForm) {
    // Sizes as a caller reads them: a width or a bottom-up height as uint16_t.
    struct Case {
        uint16_t headerSize;
        int32_t width, height;
        int32_t wantWidth, wantHeight;
        int16_t result = PW_OK;
    } cases[] = {
        {40, 640, 480, 640, 480},
        {12, 300, 17, 300, 17},
        {124, 5, 6, 5, 6},
        {40, 127, -64, 127, -64},  // top-down
        {40, 40000, 65535, 40000, 65535},
        {12, 40000, 65535, 40000, 65535},  // the short form's fields are unsigned
        // Past 16 bits: refused, not taken modulo 65536.
        {40, 0x10001, 1, 0, 0, PW_TOO_LARGE},
        {40, 1, 0x10001, 0, 0, PW_TOO_LARGE},
        {40, 0x10005, 0x20007, 0, 0, PW_TOO_LARGE},
        {40, 5, -0x10000, 0, 0, PW_TOO_LARGE},
    };
    for (const Case& c : cases) {
        BmpFixture f;
        f.headerSize = c.headerSize;
        f.width = c.width;
        f.height = c.height;
        f.colors = pwtest::distinctColors(2);
        uint8_t header[kPwBmpHeaderSize] = {};
        std::vector<uint8_t> bytes = f.bytes();
        // A file shorter than 54 bytes is copied only as far as it goes, and the rest of the
        // record stays 0.
        std::copy(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), kPwBmpHeaderSize), header);
        int16_t w = 0, h = 0;
        EXPECT_EQ(pwBmpSize(header, &w, &h), c.result) << c.width << " x " << c.height;
        // A width of 40000 does not fit int16_t and comes back as -25536; the cast restores 40000.
        EXPECT_EQ(static_cast<uint16_t>(w), c.wantWidth) << "header " << c.headerSize << ", " << c.width;
        // A top-down height is compared signed (-64), a bottom-up one unsigned, since 65535
        // arrives in h as -1.
        EXPECT_EQ(c.wantHeight < 0 ? h : static_cast<uint16_t>(h), c.wantHeight) << "header " << c.headerSize;
    }
    uint8_t notBmp[kPwBmpHeaderSize] = {'B', 'A'};
    int16_t w = 0, h = 0;
    // Unlike an oversized picture, a wrong signature still returns 0; only the -1 in both sizes
    // tells the caller.
    EXPECT_EQ(pwBmpSize(notBmp, &w, &h), 0);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}

// The count follows from the bytes between the headers and the pixel data. The short form has
// 3-byte entries, so its 48 bytes are 16 colours, where 4-byte entries would give 12.
TEST_F(BmpQueries, PaletteCountsTheTableNotTheColoursUsedField) {
    struct Case {
        const char* name;
        uint16_t headerSize;
        uint16_t bits;
        int colors;
        uint32_t colorsUsed;
        int16_t want;
    } cases[] = {
        {"full 8-bit table, colours used says 16", 40, 8, 256, 16, 256},
        {"short-form 4-bit, 48-byte table", 12, 4, 16, 0, 16},
        {"8-bit with 252 entries", 40, 8, 252, 0, 252},
        {"V4 header", 108, 8, 20, 0, 20},
        {"V5 header", 124, 4, 16, 0, 16},
        {"24-bit without a table", 40, 24, 0, 0, 0},
        {"300 entries are cut to 256", 40, 8, 300, 300, 256},
    };
    for (const auto& c : cases) {
        BmpFixture f;
        f.headerSize = c.headerSize;
        f.bitsPerPixel = c.bits;
        f.width = 4;
        f.height = 2;
        f.colors = pwtest::distinctColors(c.colors);
        f.colorsUsed = c.colorsUsed;
        f.pixels = pwtest::indices(4, 2, [](int x, int) { return x; });
        ColorTriple got[256];
        const ColorTriple untouched{1, 2, 3};
        // The marker colour shows that entries past the returned count are not written.
        std::fill(std::begin(got), std::end(got), untouched);
        ASSERT_EQ(pwBmpPalette(save(f).c_str(), got), c.want) << c.name;
        for (int k = 0; k < 256; ++k) {
            // The test on k comes first so that f.colors is not indexed past its end, as when the
            // 24-bit case has no colours at all.
            const ColorTriple& want = k < c.want ? f.colors[size_t(k)] : untouched;
            ASSERT_EQ(got[k].red, want.red) << c.name << " entry " << k;
            ASSERT_EQ(got[k].green, want.green) << c.name << " entry " << k;
            ASSERT_EQ(got[k].blue, want.blue) << c.name << " entry " << k;
        }
    }
}

TEST_F(BmpQueries, PaletteEntryBytesAreBlueGreenRed) {
    BmpFixture f = eightBit(4, 1, 1);
    std::vector<uint8_t> bytes = f.bytes();
    // With a 40-byte info header after the 14-byte file header, the table starts at byte 54.
    bytes[54] = 0x10;  // blue
    bytes[55] = 0x20;  // green
    bytes[56] = 0x30;  // red
    bytes[57] = 0x99;  // reserved, dropped
    ColorTriple got[256];
    ASSERT_EQ(pwBmpPalette(saveBytes(bytes).c_str(), got), 1);
    EXPECT_EQ(got[0].red, 0x30);
    EXPECT_EQ(got[0].green, 0x20);
    EXPECT_EQ(got[0].blue, 0x10);
}

TEST_F(BmpQueries, PaletteRefusals) {
    ColorTriple got[256];
    EXPECT_EQ(pwBmpPalette(env.folder.file("missing.bmp").c_str(), got), -1);
    // These 16 bytes stop halfway through the 4-byte header size at offset 14, which would end at
    // byte 18.
    EXPECT_EQ(pwBmpPalette(saveBytes({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0}).c_str(), got), -2)
        << "shorter than 18 bytes";
    std::vector<uint8_t> notBmp = eightBit(4, 1, 4).bytes();
    notBmp[0] = 'b';
    EXPECT_EQ(pwBmpPalette(saveBytes(notBmp).c_str(), got), -2);
    // A pixel data offset inside the headers leaves no room for a table.
    std::vector<uint8_t> inside = eightBit(4, 1, 4).bytes();
    // The pixel data offset is little-endian at byte 10. It was 54 + 4 * 4 = 70 and becomes 20,
    // short of the 54 bytes of headers.
    inside[10] = 20;
    inside[11] = 0;
    EXPECT_EQ(pwBmpPalette(saveBytes(inside).c_str(), got), -2);
    EXPECT_EQ(pwState.file, HFILE_ERROR) << "every way out closes the file";
}

TEST_F(BmpQueries, PaletteOfACutFileReadsTheMissingEntriesAsBlack) {
    BmpFixture f = eightBit(4, 1, 16);
    std::vector<uint8_t> bytes = f.bytes();
    // The offset field still says 54 + 64 = 118, so 16 entries are counted although the file now
    // ends at byte 94.
    bytes.resize(54 + 4 * 10);  // the file ends after ten entries
    // Were leftover scratch taken for the missing entries, they would show as 0xEE instead of
    // black.
    std::fill(pwState.lineBuffer, pwState.lineBuffer + 2000, 0xEE);  // old scratch
    ColorTriple got[256];
    ASSERT_EQ(pwBmpPalette(saveBytes(bytes).c_str(), got), 16);
    EXPECT_EQ(got[9].red, f.colors[9].red);
    // The components are unsigned, so their sum is 0 only when all three are.
    for (int k = 10; k < 16; ++k) EXPECT_EQ(got[k].red + got[k].green + got[k].blue, 0) << k;
}

}  // namespace
