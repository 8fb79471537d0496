// SPDX-License-Identifier: MIT
// The colour table that the displays keep for the exact writers, and the exact BMP and
// PCX files: the depth a table takes, the file's own values and colours, refusals that
// leave an earlier file as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "support/bmp_fixture.h"
#include "support/headless_env.h"
#include "support/pcx_fixtures.h"
#include "support/test_names.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Colors = std::vector<ColorTriple>;

// The colours expected for an 8-bit PCX that has no palette block: value v stands for grey level
// v.
Colors grey() {
    Colors out;
    for (int v = 0; v < 256; ++v) out.push_back({uint8_t(v), uint8_t(v), uint8_t(v)});
    return out;
}

// The first n colours of the palette in the PCX header, which has room for 16, so n must not
// exceed that.
Colors headerColors(const pwtest::PcxFixture& f, size_t n) { return Colors(f.header.palette16, f.header.palette16 + n); }

// Builds an 8 x 2 BMP. The length of the table and the count in the header are separate arguments,
// so a case can leave the count at 0.
Bytes bmpFile(uint16_t bits, int colors, uint32_t colorsUsed) {
    pwtest::BmpFixture f;
    f.width = 8;
    f.height = 2;
    f.bitsPerPixel = bits;
    f.colorsUsed = colorsUsed;
    f.colors = pwtest::distinctColors(colors);
    // The largest value is 7 + 3 = 10, so the pixels fit in 4 bits even when the table has 256
    // colours.
    f.pixels = pwtest::indices(8, 2, [colors](int x, int y) { return (x + 3 * y) % colors; });
    return f.bytes();
}

// One picture, how it is shown and the table expected afterwards. The file and the colours are
// functions, so they are built when the test runs; colors may be null where result is not PW_OK,
// because the test returns before calling it.
struct ShownCase {
    const char* name;
    std::function<Bytes()> file;
    bool pcx;
    uint16_t flags;
    int16_t result;  // of pwShownColors
    uint16_t first, count;
    std::function<Colors()> colors;
};
// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

// Each line of a plane takes two bytes here: 8 one-bit pixels fill the first and the second is
// padding.
const pwtest::PcxFixture kOneBit = pwtest::PcxFixture(8, 2, 1).lines({0xA5, 0, 0x5A, 0});
// 0x1B holds the pixels 0, 1, 2, 3 and 0xE4 the same values in reverse, so all four colours occur.
const pwtest::PcxFixture kTwoBits = pwtest::PcxFixture(4, 2, 2).lines({0x1B, 0, 0xE4, 0});
// One row, its four planes one after another, two bytes each. A pixel takes one bit from each
// plane: the first has 1, 0, 1, 0, which is 5 with the first plane as the lowest bit.
const pwtest::PcxFixture kFourPlanes = pwtest::PcxFixture(8, 1, 1, 4).lines({0xFF, 0, 0x0F, 0, 0xF0, 0, 0x33, 0});
const pwtest::PcxFixture kEightBits = pwtest::PcxFixture(4, 2).lines({0, 1, 2, 3, 4, 5, 6, 7});

// In these cases an 8-bit picture's table starts at entry 0, and one of fewer bits or of several
// planes at entry 10. No table is kept when the colours were reduced to the display's own or the
// palette was left alone, since the indices in the buffer then do not stand for the file's
// colours.
const ShownCase kShown[] = {
    {"4-bit BMP of 12 colours", [] { return bmpFile(4, 12, 12); }, false, 0, PW_OK, 10, 12,
     [] { return pwtest::distinctColors(12); }},
    {"1-bit BMP", [] { return bmpFile(1, 2, 0); }, false, 0, PW_OK, 10, 2, [] { return pwtest::distinctColors(2); }},
    // Its pixels reach 16 entries, however long the table.
    {"4-bit BMP with 256 colours", [] { return bmpFile(4, 256, 256); }, false, 0, PW_OK, 10, 16,
     [] { return pwtest::distinctColors(16); }},
    {"8-bit BMP kept", [] { return bmpFile(8, 200, 200); }, false, PW_NO_REDUCTION, PW_OK, 0, 200,
     [] { return pwtest::distinctColors(200); }},
    {"8-bit BMP reduced", [] { return bmpFile(8, 200, 200); }, false, 0, PW_NOT_THIS_FORMAT, 0, 0, nullptr},
    {"BMP whose palette is left alone", [] { return bmpFile(4, 16, 0); }, false, PW_KEEP_PALETTE, PW_NOT_THIS_FORMAT,
     0, 0, nullptr},
    {"8-bit PCX with its block kept",
     [] { return pwtest::PcxFixture(kEightBits).paletteBlock(pwtest::distinctColors()).bytes(); }, true,
     PW_NO_REDUCTION, PW_OK, 0, 256, [] { return pwtest::distinctColors(); }},
    {"8-bit PCX with its block reduced",
     [] { return pwtest::PcxFixture(kEightBits).paletteBlock(pwtest::distinctColors()).bytes(); }, true, 0,
     PW_NOT_THIS_FORMAT, 0, 0, nullptr},
    {"8-bit PCX without a block", [] { return kEightBits.bytes(); }, true, 0, PW_OK, 0, 256, grey},
    {"1-bit PCX", [] { return kOneBit.bytes(); }, true, 0, PW_OK, 10, 2, [] { return headerColors(kOneBit, 2); }},
    {"2-bit PCX", [] { return kTwoBits.bytes(); }, true, 0, PW_OK, 10, 4, [] { return headerColors(kTwoBits, 4); }},
    {"PCX of 4 planes", [] { return kFourPlanes.bytes(); }, true, 0, PW_OK, 10, 16,
     [] { return headerColors(kFourPlanes, 16); }},
    // The display colours entry 10 on from the block's entry 10 on.
    {"1-bit PCX with a block kept",
     [] { return pwtest::PcxFixture(kOneBit).paletteBlock(pwtest::distinctColors()).bytes(); }, true, PW_NO_REDUCTION,
     PW_OK, 10, 2, [] {
         // Two colours from entry 10 on are block entries 10 and 11, not 0 and 1.
         const Colors block = pwtest::distinctColors();
         return Colors(block.begin() + 10, block.begin() + 12);
     }},
};

// Shows each case's file in an open buffer of 8 x 2, large enough for the biggest of the pictures,
// on an 8-bit display.
class ShownColors : public ::testing::TestWithParam<ShownCase> {
protected:
    void SetUp() override {
        env.bindKit();
        ASSERT_EQ(pwBufferOpen(pwBufferCreate(8, 2)), PW_OK);
    }
    int16_t show(const std::string& path, bool pcx, uint16_t flags) {
        return pcx ? pwShowPcx(path.c_str(), flags) : pwShowBmp(path.c_str(), flags);
    }
    pwtest::Headless env{8};
};

TEST_P(ShownColors, KeepTheTableOfThePictureShown) {
    const ShownCase& c = GetParam();
    const std::string path = env.folder.file(c.pcx ? "in.pcx" : "in.bmp");
    pwtest::writeBytes(path, c.file());
    ASSERT_EQ(show(path, c.pcx, c.flags), PW_OK);
    PwColorTable table;
    ASSERT_EQ(pwShownColors(&table), c.result);
    // The remaining checks need a table, and a case without one has no colours to call.
    if (c.result != PW_OK) return;
    EXPECT_EQ(table.first, c.first);
    ASSERT_EQ(table.count, c.count);
    EXPECT_EQ(Colors(table.colors, table.colors + table.count), c.colors());
    // A file the display refuses leaves no table behind.
    pwtest::writeBytes(path, Bytes(200, 0x55));
    // 200 bytes of 0x55 are longer than either header but carry neither format's signature. The
    // table of the earlier picture must go too, or a writer could pair it with the wrong pixels.
    EXPECT_NE(show(path, c.pcx, c.flags), PW_OK);
    EXPECT_EQ(pwShownColors(&table), PW_NOT_THIS_FORMAT);
}

INSTANTIATE_TEST_SUITE_P(Files, ShownColors, ::testing::ValuesIn(kShown), pwtest::NameField{});

// Gives the writers a 12 x 3 buffer filled pixel by pixel and a table made by hand, so no display
// call has a part in what is written.
class ExactFiles : public ::testing::Test {
protected:
    void SetUp() override {
        env.bindKit();
        ASSERT_EQ(pwBufferOpen(pwBufferCreate(12, 3)), PW_OK);
    }
    // y counts from the top while memory starts with the bottom row. Nothing checks the range, so
    // x and y must lie inside the open buffer.
    void setPixel(int x, int y, uint8_t v) { pwState.bits[size_t(pwState.maxY - y) * pwState.stride + size_t(x)] = v; }
    // Colour i of the table belongs to buffer index first + i, whatever first is. The count may be
    // at most 256, but first + count may pass 256, which the refusal test uses.
    static PwColorTable tableOf(uint16_t first, uint16_t count) {
        PwColorTable t{};
        t.first = first;
        t.count = count;
        const Colors colors = pwtest::distinctColors();
        std::copy(colors.begin(), colors.begin() + count, t.colors);
        return t;
    }
    pwtest::Headless env{8};
};

// The region 10 x 3 holds first + (x + 4y) % values; the file stores (x + 4y) % values,
// at the bits the values need, with a table of the table's count.
TEST_F(ExactFiles, BmpTakesTheBitsItsTableAndValuesNeed) {
    // Here values is how many different values the pixels cycle through, and bits the depth
    // expected. In the last case two colours would fit in 1 bit, but the value 5 does not, so the
    // file takes 4.
    struct Case {
        uint16_t first, count, values, bits;
    } cases[] = {{10, 2, 2, 1}, {10, 12, 12, 4}, {0, 16, 16, 4}, {0, 200, 200, 8}, {10, 100, 100, 8},
                 // Values past the table keep their indices.
                 {0, 2, 6, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << ", " << c.count << " colours, values " << c.values);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 12; ++x) setPixel(x, y, uint8_t(c.first + (x + 4 * y) % c.values));
        const PwColorTable table = tableOf(c.first, c.count);
        const std::string path = env.folder.file("out.bmp");
        ASSERT_EQ(pwMakeBmpExact(0, 9, 0, 2, &table, path.c_str()), PW_OK);
        const Bytes file = pwtest::readBytes(path);
        // The pixels follow 14 + 40 bytes of headers and 4 bytes per colour, and rows are padded
        // to 4 bytes. With 12 colours at 4 bits the offset is 102, and 10 pixels take 40 bits,
        // padded to 8 bytes.
        const uint32_t offset = 54 + c.count * 4u, padded = (10u * c.bits + 31) / 32 * 4;
        ASSERT_EQ(file.size(), offset + 3 * padded);
        EXPECT_EQ(pwtest::le32At(file, 10), offset);
        EXPECT_EQ(pwtest::le16At(file, 28), c.bits);
        // A full table is written as 0, as 16 colours at 4 bits; 12 colours are written as 12.
        EXPECT_EQ(pwtest::le32At(file, 46), c.count == 1u << c.bits ? 0u : c.count) << "colours used";
        for (uint16_t i = 0; i < c.count; ++i) {
            const ColorTriple& want = table.colors[i];
            ASSERT_EQ(Bytes(file.begin() + 54 + 4 * i, file.begin() + 58 + 4 * i),
                      (Bytes{want.blue, want.green, want.red, 0})) << "entry " << i;
        }
        for (int row = 0; row < 3; ++row)
            for (int x = 0; x < 10; ++x) {
                const uint8_t* stored = file.data() + offset + size_t(row) * padded;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 is in byte 1 with
                // a shift of 8 - 4 - 4 = 0, its low half.
                const int shift = 8 - c.bits - (x * c.bits) % 8;
                const int got = (stored[x * c.bits / 8] >> shift) & ((1 << c.bits) - 1);
                // The file's first row is the bottom one of the picture, y = 2.
                ASSERT_EQ(got, (x + 4 * (2 - row)) % c.values) << "row " << row << " x " << x;
            }
    }
}

// Read back by the kit's own display: the file's values, and its block the table's
// colours then black.
TEST_F(ExactFiles, PcxStoresTheFilesValuesAndItsTableInTheBlock) {
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 12; ++x) setPixel(x, y, uint8_t(10 + (x * 5 + y) % 16));
    const PwColorTable table = tableOf(10, 16);
    const std::string path = env.folder.file("out.pcx");
    // Starting at column 1 gives an odd width of 11 and shows whether the left edge is honoured.
    ASSERT_EQ(pwMakePcxExact(1, 11, 0, 2, &table, path.c_str()), PW_OK);
    const Bytes file = pwtest::readBytes(path);
    ASSERT_GT(file.size(), 128u + 769u);
    EXPECT_EQ(file[3], 8);   // bits per pixel
    EXPECT_EQ(file[65], 1);  // planes
    // The block is the last 769 bytes: a marker of 12, then 256 colours of three bytes.
    const uint8_t* block = file.data() + file.size() - 769;
    ASSERT_EQ(block[0], 12);
    for (int i = 0; i < 256; ++i) {
        // The table's first colour goes to entry 0 although it belongs to buffer index 10, because
        // the stored pixels are lowered by first as well.
        const ColorTriple want = i < 16 ? table.colors[i] : ColorTriple{};
        ASSERT_EQ((Bytes{block[1 + 3 * i], block[2 + 3 * i], block[3 + 3 * i]}), (Bytes{want.red, want.green, want.blue}))
            << "block entry " << i;
    }
    ASSERT_EQ(pwBufferOpen(pwBufferCreate(11, 3)), PW_OK);
    pwMoveTo(0, 0);
    // Without reduction the file's own values land in the buffer, so they can be compared
    // directly.
    ASSERT_EQ(pwShowPcx(path.c_str(), PW_NO_REDUCTION | PW_AT_CURSOR), PW_OK);
    // Column x came from column x + 1. At 0,0 the source held 10 + 5 = 15, which the file stores
    // as 5.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 11; ++x) ASSERT_EQ(pwtest::bufferPixel(x, y), ((x + 1) * 5 + y) % 16) << x << "," << y;
}

TEST_F(ExactFiles, RefusalsOfEveryExactWriterKeepAnEarlierFile) {
    const Bytes earlier{'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    const std::string path = env.folder.file("out");
    pwtest::writeBytes(path, earlier);
    // The last table would end at index 10 + 246 = 256, one more than a byte can hold.
    const PwColorTable good = tableOf(0, 256), none = tableOf(0, 0), past = tableOf(10, 247);
    struct Case {
        const char* name;
        const PwColorTable* table;
        int16_t maxx;
    } cases[] = {{"no table", nullptr, 9}, {"no colours", &none, 9}, {"colours past 255", &past, 9},
                 {"right of the buffer", &good, 12}};
    using Writer = int16_t (*)(int16_t, int16_t, int16_t, int16_t, const PwColorTable*, const char*);
    // The three writers share one signature, so the same refusals run against each.
    for (Writer write : {Writer{pwMakeBmpExact}, Writer{pwMakePcxExact}, Writer{pwMakePng}}) {
        for (const Case& c : cases) {
            EXPECT_EQ(write(0, c.maxx, 0, 2, c.table, path.c_str()), PW_MAKE_FAILED) << c.name;
            // Checked after each refusal, so a writer that empties the target before validating
            // its arguments is caught at the case that did it.
            EXPECT_EQ(pwtest::readBytes(path), earlier) << c.name;
        }
        EXPECT_EQ(write(0, 9, 0, 2, &good, nullptr), PW_MAKE_FAILED);
        EXPECT_EQ(write(0, 9, 0, 2, &good, env.folder.file("no/such/folder/out").c_str()), PW_MAKE_FAILED);
    }
    // No temporary file is left behind.
    int files = 0;
    // The earlier file is the one regular file expected, so a leftover from any of the refused
    // writes raises the count.
    for (const auto& entry : std::filesystem::directory_iterator(env.folder.path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

}  // namespace
