// SPDX-License-Identifier: MIT
// Showing PCX files: runs across scan lines, every unpacking, clipping and placement,
// the four flags, the palette rules and data that ends early.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <fstream>

#include "support/headless_env.h"
#include "support/pcx_fixtures.h"
#include "support/test_names.h"

namespace {

using pwtest::PcxFixture;
using Bytes = std::vector<uint8_t>;

// Base of the display tests: a kit bound at depth 8 for each test, one buffer at a time, and
// helpers that save a fixture, show it and read the buffer back.
class PcxDisplay : public ::testing::Test {
protected:
    void SetUp() override { env.bindKit(); }
    // Also runs for a test that made no buffer, where handle is still -1, and after loops that
    // freed their last buffer themselves, so both calls have to put up with that.
    void TearDown() override {
        pwBufferClose();
        pwBufferFree(handle);
    }
    // Opening makes the buffer the active one, which pwShowPcx draws into. A failed ASSERT here
    // leaves this helper but not the test that called it. handle keeps just the latest buffer, so
    // a test that makes several has to free the earlier ones.
    void makeBuffer(int width, int height) {
        handle = pwBufferCreate(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
        ASSERT_EQ(pwBufferOpen(handle), 0);
    }
    // Saves under the same name each time, replacing the previous picture; a test can read that
    // file again afterwards. Without further flags the palette is loaded and a marked block is
    // reduced, which renumbers pixels. Tests about decoding add PW_KEEP_PALETTE so that the buffer
    // shows the decoded values.
    int16_t show(const PcxFixture& file, uint16_t flags = PW_AT_CURSOR) {
        return pwShowPcx(file.save(env.folder.file("picture.pcx")).c_str(), flags);
    }
    Bytes row(int y, int count) { return pwtest::bufferRow(y, count); }
    // A copy, so that it still holds the old palette after a picture has been shown.
    std::vector<PALETTEENTRY> entries() {
        const auto* e = pwState.logPalette.palPalEntry;
        return {e, e + 256};
    }
    static bool sameColor(const PALETTEENTRY& e, const ColorTriple& c) {
        return e.peRed == c.red && e.peGreen == c.green && e.peBlue == c.blue;
    }
    pwtest::Headless env{8};
    int16_t handle = -1;
};

TEST_F(PcxDisplay, RunsCarryPastTheEndOfALineIntoTheNext) {
    makeBuffer(4, 3);
    // Line 0 ends two bytes into a run of 6; those two open line 1. A run of 10 with
    // 2 bytes of line 1 left spills 8: all of line 2 and 4 bytes that no line takes.
    PcxFixture f(4, 3);
    f.raw({0xC6, 7, 1, 0xCA, 9});
    ASSERT_EQ(show(f, PW_AT_CURSOR | PW_KEEP_PALETTE), 0);
    EXPECT_EQ(row(0, 4), (Bytes{7, 7, 7, 7}));
    EXPECT_EQ(row(1, 4), (Bytes{7, 7, 1, 9}));
    EXPECT_EQ(row(2, 4), (Bytes{9, 9, 9, 9}));
}

TEST_F(PcxDisplay, SpecialBytesCountZeroAndTheRefillBoundaryDecode) {
    // 64 pixels a line, mostly written as runs of one, with a lone literal first so
    // that a count byte is the last byte of the first 4096-byte block.
    const int width = 64, height = 40;
    makeBuffer(width, height);
    PcxFixture f(width, height);
    f.raw({5});
    Bytes expect{5};
    for (int i = 1; i < width * height; ++i) {
        uint8_t v = static_cast<uint8_t>(i * 37);
        // Runs of one are needed for values from 0xC0 up, which would be read as counts if written
        // bare: i = 6 gives 222, or 0xDE. They also keep the layout regular, with a count at each
        // odd file offset from 129 on, after the 128-byte header and the single literal.
        f.raw({0xC1, v});
        expect.push_back(v);
    }
    // A count of 0 takes its value byte and stores nothing: the image is complete already.
    f.raw({0xC0, 77});
    // Guards the premise of the test: offset 4095 must hold a count whose value byte is the first
    // byte of the next block. A change to the fixture's header or data could shift this without
    // failing anything else.
    ASSERT_EQ(f.bytes()[4095] & 0xC0, 0xC0);
    ASSERT_EQ(show(f, PW_AT_CURSOR | PW_KEEP_PALETTE), 0);
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(row(y, width), Bytes(expect.begin() + y * width, expect.begin() + (y + 1) * width)) << y;
}

TEST_F(PcxDisplay, OddWidthPadByteIsDecodedButNotStored) {
    makeBuffer(3, 2);  // 4 wide: column 3 must stay 0
    PcxFixture f(3, 2);
    ASSERT_EQ(f.header.bytesPerLine, 4);
    f.lines({1, 2, 3, 99, 4, 5, 6, 98});
    ASSERT_EQ(show(f, PW_AT_CURSOR | PW_KEEP_PALETTE), 0);
    EXPECT_EQ(row(0, 4), (Bytes{1, 2, 3, 0}));
    EXPECT_EQ(row(1, 4), (Bytes{4, 5, 6, 0}));
}

// One line of a file and the pixels it should give. Under 8 bits a pixel value has 10 added, the
// first of the kit's entries, so nibbles 1 and 15 of 0x1F become 11 and 25. Pixels of 8 bits are
// stored unchanged.
struct Unpacking {
    const char* name;
    int bits, planes, width;
    Bytes line;      // one decoded line, all planes
    Bytes pixels;    // what lands in the buffer
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the struct.
void PrintTo(const Unpacking& u, std::ostream* os) { *os << u.name; }

class PcxUnpacking : public PcxDisplay, public ::testing::WithParamInterface<Unpacking> {};

TEST_P(PcxUnpacking, StoresEachKindOfLine) {
    const Unpacking& u = GetParam();
    makeBuffer(u.width, 1);
    PcxFixture f(u.width, 1, u.bits, u.planes);
    // The decoded line holds the planes one after another, so its length is shared out among them:
    // 8 bytes in 4 planes make 2 bytes per plane. The lower limit of 1 keeps the division defined.
    f.header.bytesPerLine = static_cast<uint16_t>(u.line.size() / std::max(u.planes, 1));
    f.lines(u.line);
    ASSERT_EQ(show(f, PW_AT_CURSOR | PW_KEEP_PALETTE), 0);
    EXPECT_EQ(row(0, u.width), u.pixels);
}

// In the four-plane case column 0 is 1 + 8 = 9 and column 1 is 2 + 4 = 6, stored as 19 and 16.
// With six planes the last two have column 1 set, yet it shows 10, which proves them dropped. Past
// a short line, 8-bit columns show 0, while smaller pixels count as value 0 and show 10.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PcxUnpacking,
    ::testing::Values(
        // Three planes of 8 bits are true colour (pcx_true_color_test); four show the first.
        Unpacking{"eightBitsShowTheFirstPlaneOfFour", 8, 4, 4,
                  {1, 2, 3, 4, 50, 50, 50, 50, 60, 60, 60, 60, 70, 70, 70, 70}, {1, 2, 3, 4}},
        Unpacking{"fourBitsHighNibbleFirst", 4, 1, 4, {0x1F, 0x80}, {11, 25, 18, 10}},
        Unpacking{"twoBitsHighestPairFirst", 2, 1, 8, {0x1B, 0xE4}, {10, 11, 12, 13, 13, 12, 11, 10}},
        Unpacking{"oneBitMostSignificantFirst", 1, 1, 8, {0xA5, 0}, {11, 10, 11, 10, 10, 11, 10, 11}},
        // Plane p gives bit p: column 0 has planes 0 and 3, column 1 planes 1 and 2.
        Unpacking{"fourPlanes", 1, 4, 4, {0x80, 0, 0x40, 0, 0x40, 0, 0x90, 0}, {19, 16, 10, 18}},
        Unpacking{"twoPlanesLackingPlanesAreZero", 1, 2, 4, {0xF0, 0, 0x30, 0}, {11, 11, 13, 13}},
        Unpacking{"threePlanes", 1, 3, 4, {0x80, 0, 0x80, 0, 0x80, 0}, {17, 10, 10, 10}},
        // Six planes: four are combined, the other two decoded and dropped.
        Unpacking{"sixPlanesUseFour", 1, 6, 2, {0x80, 0x80, 0x80, 0x80, 0xC0, 0xC0}, {25, 10}},
        // bytesPerLine 1 covers 2 of 6 columns; the rest read nothing beyond the line.
        Unpacking{"eightBitsLineTooShort", 8, 1, 6, {7}, {7, 0, 0, 0, 0, 0}},
        Unpacking{"fourBitsLineTooShort", 4, 1, 4, {0x12}, {11, 12, 10, 10}},
        Unpacking{"planarLineTooShort", 1, 4, 12, {0xFF, 0xFF, 0xFF, 0xFF},
                  {25, 25, 25, 25, 25, 25, 25, 25, 10, 10, 10, 10}}),
    pwtest::NameField{});

TEST_F(PcxDisplay, LinesTooShortForTheWidthStillDecodeLineByLine) {
    makeBuffer(4, 2);
    PcxFixture f(4, 2);
    f.header.bytesPerLine = 2;
    f.lines({1, 2, 3, 4});
    ASSERT_EQ(show(f, PW_AT_CURSOR | PW_KEEP_PALETTE), 0);
    EXPECT_EQ(row(0, 4), (Bytes{1, 2, 0, 0}));
    EXPECT_EQ(row(1, 4), (Bytes{3, 4, 0, 0}));
}

// The plane count is signed here: -1 must not turn into 255 planes, nor -128 into 128. With no
// bytes per line, nothing of the data reaches the buffer and the call still returns 0.
TEST_F(PcxDisplay, PlaneCountsBelowOneDescribeNoBytes) {
    for (int planes : {0, -1, -128}) {
        makeBuffer(4, 2);
        PcxFixture f(4, 2, 8, planes);
        f.lines({1, 2, 3, 4, 5, 6, 7, 8});
        EXPECT_EQ(show(f, PW_AT_CURSOR | PW_KEEP_PALETTE), 0) << planes;
        EXPECT_EQ(row(0, 4), (Bytes{0, 0, 0, 0})) << planes;
        pwBufferClose();
        pwBufferFree(handle);
    }
}

TEST_F(PcxDisplay, TheWidestLinesAHeaderAllowsDecodeWithinTheLineBuffer) {
    // 4 planes of 65535 bytes, and 127 planes of which four are kept: each line ends in
    // a run that spills its surplus into the next line.
    for (int planes : {4, 127}) {
        makeBuffer(8, 2);
        PcxFixture f(8, 2, 1, planes);
        f.header.bytesPerLine = 65535;
        // Needs 32 bits: 4 * 65535 = 262140 and 127 * 65535 = 8322945.
        uint32_t total = static_cast<uint32_t>(planes) * 65535u;
        for (int line = 0; line < 2; ++line) {
            uint32_t left = total;
            f.raw({0xC1, 0xFF});  // column 0..7 of plane 0 set
            left -= 1;
            // 63 is the longest run a count byte can express. The runs of a line add up to exactly
            // total; for four planes that is 1 + 4160 * 63 + 59 = 262140, so the next line begins
            // with its own 0xC1.
            while (left >= 63) {
                f.raw({0xFF, 0});
                left -= 63;
            }
            if (left) f.raw({static_cast<int>(0xC0 | left), 0});
        }
        ASSERT_EQ(show(f, PW_AT_CURSOR | PW_KEEP_PALETTE), 0) << planes;
        // Plane 0 alone has bits set in the first eight columns, so each pixel is 1, stored as 11.
        // A line that began at the wrong byte would miss the 0xFF and show 10.
        EXPECT_EQ(row(0, 8), Bytes(8, 11)) << planes;
        EXPECT_EQ(row(1, 8), Bytes(8, 11)) << planes;
        pwBufferClose();
        pwBufferFree(handle);
    }
}

// Row 1 starts with 7, not 5: the two columns cut off at the right are still decoded, and so count
// towards the position in the data.
TEST_F(PcxDisplay, ClipsAtTheRightAndBottom) {
    makeBuffer(4, 2);
    PcxFixture f(6, 4);
    Bytes pixels;
    for (int i = 0; i < 24; ++i) pixels.push_back(static_cast<uint8_t>(i + 1));
    f.lines(pixels);
    ASSERT_EQ(show(f, PW_AT_CURSOR | PW_KEEP_PALETTE), 0);
    EXPECT_EQ(row(0, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(row(1, 4), (Bytes{7, 8, 9, 10}));
}

// Without PW_AT_CURSOR the header's corner (2, 1) decides. With it the corner is ignored and the
// cursor (1, 0) counts. The second part uses a new buffer so that no pixels of the first remain.
TEST_F(PcxDisplay, PlacesAtTheCursorOrAtTheHeadersCorner) {
    PcxFixture f(2, 2, 8, 1, 5, /*x0=*/2, /*y0=*/1);
    f.lines({1, 2, 3, 4});
    makeBuffer(4, 3);
    ASSERT_EQ(show(f, PW_KEEP_PALETTE), 0);
    EXPECT_EQ(row(0, 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(row(1, 4), (Bytes{0, 0, 1, 2}));
    EXPECT_EQ(row(2, 4), (Bytes{0, 0, 3, 4}));
    pwBufferClose();
    pwBufferFree(handle);
    makeBuffer(4, 3);
    pwMoveTo(1, 0);
    ASSERT_EQ(show(f, PW_AT_CURSOR | PW_KEEP_PALETTE), 0);
    EXPECT_EQ(row(0, 4), (Bytes{0, 1, 2, 0}));
    EXPECT_EQ(row(1, 4), (Bytes{0, 3, 4, 0}));
    EXPECT_EQ(row(2, 4), (Bytes{0, 0, 0, 0}));
}

// At (-1, -2) two lines and one column are cut, so the third line's 10, 11, 12 land at the top
// left and column 3 gets nothing. At (-2, -1) the second picture puts 7, 8 over the first two of
// those; the 12 left in row 0 is from the first picture.
TEST_F(PcxDisplay, APlacementLeftOfOrAboveTheBufferIsClipped) {
    makeBuffer(4, 3);
    const Bytes pixels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    PcxFixture f(4, 3);
    f.lines(pixels);
    pwMoveTo(-1, -2);
    ASSERT_EQ(show(f, PW_AT_CURSOR | PW_KEEP_PALETTE), 0);
    EXPECT_EQ(row(0, 4), (Bytes{10, 11, 12, 0}));
    for (int y = 1; y < 3; ++y) EXPECT_EQ(row(y, 4), Bytes(4, 0));
    // The header's own corner can lie there too.
    PcxFixture g(4, 3, 8, 1, 5, -2, -1);
    g.lines(pixels);
    ASSERT_EQ(show(g, PW_KEEP_PALETTE), 0);
    EXPECT_EQ(row(0, 4), (Bytes{7, 8, 12, 0}));
    EXPECT_EQ(row(1, 4), (Bytes{11, 12, 0, 0}));
    EXPECT_EQ(row(2, 4), Bytes(4, 0));
}

// Good for comparing two calls, not as an absolute number: the entries "." and ".." and the
// descriptor opendir itself holds are counted too. Gives 0 where the folder cannot be opened.
int openDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

TEST_F(PcxDisplay, WhollyOutsideDrawsNothingLoadsNoColoursAndClosesTheFile) {
    makeBuffer(4, 2);
    PcxFixture f(2, 2);
    f.lines({1, 2, 3, 4}).paletteBlock(pwtest::distinctColors());
    const auto before = entries();
    const int descriptors = openDescriptors();
    // The corners just miss the 4 by 2 buffer on each side: x = 4 is one past the last column, and
    // a picture 2 wide at -2 ends at column -1. At 32767 the far edge no longer fits in 16 bits,
    // and must not wrap round into view.
    for (auto [x, y] : {std::pair{4, 0}, std::pair{0, 2}, std::pair{-2, 0}, std::pair{0, -2},
                        std::pair{32767, 32767}}) {
        pwMoveTo(static_cast<int16_t>(x), static_cast<int16_t>(y));
        EXPECT_EQ(show(f), 0);
        EXPECT_EQ(row(0, 4), Bytes(4, 0));
        EXPECT_EQ(row(1, 4), Bytes(4, 0));
    }
    // The default flags would have loaded the file's colours, so an unchanged palette shows that
    // this step is skipped when no pixel is visible.
    EXPECT_EQ(std::memcmp(before.data(), pwState.logPalette.palPalEntry, sizeof(PALETTEENTRY) * 256), 0);
    EXPECT_EQ(openDescriptors(), descriptors);
}

// The header's bounds are inclusive, so a window from 0 to -1 is 0 wide. Such a file gets the same
// code 2 as one that is not PCX, unlike a picture that merely lies outside the buffer, which
// returns 0.
TEST_F(PcxDisplay, AWindowWithNoPixelsDrawsNothingAndIsRefused) {
    makeBuffer(4, 2);
    for (auto [xMax, yMax] : {std::pair{-1, 1}, std::pair{1, -1}, std::pair{-32768, -32768}}) {
        PcxFixture f(2, 2);
        f.header.xMax = static_cast<int16_t>(xMax);
        f.header.yMax = static_cast<int16_t>(yMax);
        f.lines({1, 2, 3, 4});
        EXPECT_EQ(show(f), 2);
        EXPECT_EQ(row(0, 4), Bytes(4, 0));
    }
}

// Code 1 is a file that cannot be opened, 2 one that opens but has no usable header: a wrong first
// byte, or 127 bytes where the header takes 128.
TEST_F(PcxDisplay, RefusesWhatCannotBeOpenedOrIsNotPcx) {
    makeBuffer(4, 1);
    EXPECT_EQ(pwShowPcx(env.folder.file("absent.pcx").c_str(), 0), 1);
    PcxFixture f(4, 1);
    f.header.manufacturer = 11;
    EXPECT_EQ(show(f), 2);
    std::string shortFile = env.folder.file("short.pcx");
    Bytes b = PcxFixture(4, 1).bytes();
    b.resize(127);
    std::ofstream(shortFile, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), 127);
    EXPECT_EQ(pwShowPcx(shortFile.c_str(), 0), 2);
    EXPECT_EQ(row(0, 4), Bytes(4, 0));
}

// The check for an active buffer comes before the file is touched: even the absent file gives 0
// here, where it gives 1 with a buffer open.
TEST_F(PcxDisplay, WithoutAnActiveBufferNothingIsDone) {
    PcxFixture f(4, 1);
    f.lines({1, 2, 3, 4});
    std::string path = f.save(env.folder.file("a.pcx"));
    EXPECT_EQ(pwShowPcx(path.c_str(), 0), 0);
    EXPECT_EQ(pwShowPcx(env.folder.file("absent.pcx").c_str(), 0), 0);
}

TEST_F(PcxDisplay, DataThatEndsEarlyRepeatsTheLastPartLine) {
    makeBuffer(4, 4);
    PcxFixture f(4, 4);
    f.lines({1, 2, 3, 4, 5, 6}).raw({0xC3});  // line 1 stops after 5, 6; the count has no value
    f.header.version = 3;
    ASSERT_EQ(show(f), 0);
    EXPECT_EQ(row(0, 4), (Bytes{1, 2, 3, 4}));
    for (int y = 1; y < 4; ++y) EXPECT_EQ(row(y, 4), (Bytes{5, 6, 3, 4})) << y;
    // The palette step still runs.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(sameColor(pwState.logPalette.palPalEntry[10 + i], f.header.palette16[i]));
}

// A 256-colour file whose pixels use the indices 3, 200 and 250.
PcxFixture threeColourPicture() {
    PcxFixture f(4, 2);
    // 3 and 250 lie outside entries 10 to 245, which the kit may change, so showing these colours
    // properly takes a reduction that moves them inside.
    f.lines({3, 200, 200, 250, 250, 3, 3, 3}).paletteBlock(pwtest::distinctColors());
    return f;
}

// Index order, not order of appearance, decides the new numbers: 3 becomes 10, 200 becomes 11 and
// 250 becomes 12. The pixels are rewritten to match, so row 1 goes from 250, 3, 3, 3 to 12, 10,
// 10, 10.
TEST_F(PcxDisplay, PaletteBlockIsReducedIntoTheKitsEntries) {
    makeBuffer(4, 2);
    PcxFixture f = threeColourPicture();
    const auto colors = pwtest::distinctColors();
    const auto before = entries();
    ASSERT_EQ(show(f), 0);
    // The used colours, packed in index order from entry 10.
    EXPECT_EQ(row(0, 4), (Bytes{10, 11, 11, 12}));
    EXPECT_EQ(row(1, 4), (Bytes{12, 10, 10, 10}));
    EXPECT_TRUE(sameColor(pwState.logPalette.palPalEntry[10], colors[3]));
    EXPECT_TRUE(sameColor(pwState.logPalette.palPalEntry[11], colors[200]));
    EXPECT_TRUE(sameColor(pwState.logPalette.palPalEntry[12], colors[250]));
    // The entries on either side of the kit's range belong to the system and must stay as they
    // were, flags included.
    for (int i : {0, 9, 246, 255}) EXPECT_EQ(std::memcmp(&before[i], &pwState.logPalette.palPalEntry[i], 4), 0) << i;
}

// Block colours go to entries of the same index, within 10 to 245, and the pixels keep their
// numbers. Pixels 3 and 250 therefore still point at system entries.
TEST_F(PcxDisplay, FlagEightLoadsTheBlockAsItIs) {
    makeBuffer(4, 2);
    const auto colors = pwtest::distinctColors();
    ASSERT_EQ(show(threeColourPicture(), PW_AT_CURSOR | PW_NO_REDUCTION), 0);
    EXPECT_EQ(row(0, 4), (Bytes{3, 200, 200, 250}));
    for (int i = 10; i <= 245; ++i) ASSERT_TRUE(sameColor(pwState.logPalette.palPalEntry[i], colors[i])) << i;
}

TEST_F(PcxDisplay, FlagOneLeavesThePaletteAlone) {
    makeBuffer(4, 2);
    const auto before = entries();
    ASSERT_EQ(show(threeColourPicture(), PW_AT_CURSOR | PW_KEEP_PALETTE), 0);
    EXPECT_EQ(row(0, 4), (Bytes{3, 200, 200, 250}));
    EXPECT_EQ(std::memcmp(before.data(), pwState.logPalette.palPalEntry, sizeof(PALETTEENTRY) * 256), 0);
}

TEST_F(PcxDisplay, FlagFourTakesTheFileFromTheIoBuffer) {
    makeBuffer(4, 2);
    // The buffer is the whole file: the palette block is its last 769 bytes.
    PcxFixture f = threeColourPicture();
    Bytes image = f.bytes();
    // Image and palette block are placed separately: the block is looked for at the end of the
    // whole I/O buffer, not right behind the image data. Clearing the buffer first leaves zeros in
    // the gap between.
    image.resize(image.size() - f.tail.size());
    std::memset(pwState.ioBuffer, 0, pwState.ioSize);
    std::memcpy(pwState.ioBuffer, image.data(), image.size());
    std::memcpy(pwState.ioBuffer + pwState.ioSize - f.tail.size(), f.tail.data(), f.tail.size());
    // Asking another file's header meanwhile leaves the I/O buffer as it is.
    PcxHeader other;
    ASSERT_EQ(pwPcxHeader(PcxFixture(9, 9).save(env.folder.file("other.pcx")).c_str(), &other), 0);
    ASSERT_EQ(pwShowPcx(nullptr, PW_FROM_MEMORY | PW_AT_CURSOR | PW_NO_REDUCTION), 0);
    EXPECT_EQ(row(0, 4), (Bytes{3, 200, 200, 250}));
    EXPECT_EQ(row(1, 4), (Bytes{250, 3, 3, 3}));
    EXPECT_TRUE(sameColor(pwState.logPalette.palPalEntry[200], pwtest::distinctColors()[200]));
    // The first byte is the manufacturer mark. Spoiling it shows that the header is checked in
    // memory just as it is in a file.
    pwState.ioBuffer[0] = 9;
    EXPECT_EQ(pwShowPcx(nullptr, PW_FROM_MEMORY), 2);
}

// One combination of version, depth and palette block, with the source the colours should come
// from. marker is the byte in front of the block and has no effect when block is false.
struct PaletteRule {
    const char* name;
    int version, bits;
    bool block;
    uint8_t marker;
    bool usesBlock;
};
void PrintTo(const PaletteRule& r, std::ostream* os) { *os << r.name; }

class PcxPaletteRule : public PcxDisplay, public ::testing::WithParamInterface<PaletteRule> {};

// PW_NO_REDUCTION lets the two sources be told apart: block colours keep their index, so entry 10
// + i holds colour 10 + i of the block, while header colours start at entry 10, so the same entry
// holds header colour i.
TEST_P(PcxPaletteRule, ChoosesTheBlockOrTheHeaderColours) {
    const PaletteRule& r = GetParam();
    makeBuffer(4, 1);
    PcxFixture f(4, 1, r.bits, 1, r.version);
    // The same four pixels, 0 to 3, at either depth: one byte each, or two to a byte.
    f.lines(r.bits == 8 ? Bytes{0, 1, 2, 3} : Bytes{0x01, 0x23});
    if (r.block) f.paletteBlock(pwtest::distinctColors(), r.marker);
    ASSERT_EQ(show(f, PW_AT_CURSOR | PW_NO_REDUCTION), 0);
    const auto colors = pwtest::distinctColors();
    for (int i = 0; i < 16; ++i) {
        const PALETTEENTRY& e = pwState.logPalette.palPalEntry[10 + i];
        if (r.usesBlock)
            EXPECT_TRUE(sameColor(e, colors[10 + i])) << i;
        else
            EXPECT_TRUE(sameColor(e, f.header.palette16[i])) << i;
    }
}

// The block counts when the version is exactly 5 and the marker is 12. In the other cases the
// header's 16 colours are loaded, with no error.
INSTANTIATE_TEST_SUITE_P(
    Rules, PcxPaletteRule,
    ::testing::Values(PaletteRule{"versionFiveMarkedBlock", 5, 8, true, 12, true},
                      // Only version 5 makes the display look for the block.
                      PaletteRule{"versionSixIgnoresTheBlock", 6, 8, true, 12, false},
                      PaletteRule{"versionThreeIgnoresTheBlock", 3, 8, true, 12, false},
                      PaletteRule{"unmarkedBlock", 5, 8, true, 11, false},
                      PaletteRule{"noBlockAtAll", 5, 8, false, 12, false},
                      PaletteRule{"fourBitsNoBlock", 5, 4, false, 12, false}),
    pwtest::NameField{});

// A 1-bit picture uses just entries 10 and 11, yet the header's 16 colours are loaded in full.
TEST_F(PcxDisplay, SixteenAndTwoColourFilesLoadTheHeaderColoursFromEntryTen) {
    makeBuffer(8, 1);
    PcxFixture f(8, 1, 1, 1, 3);
    f.lines({0xF0, 0});
    ASSERT_EQ(show(f), 0);
    EXPECT_EQ(row(0, 8), (Bytes{11, 11, 11, 11, 10, 10, 10, 10}));
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(sameColor(pwState.logPalette.palPalEntry[10 + i], f.header.palette16[i]));
}

}  // namespace

namespace {

// Writers that leave a 1-bit file's header colours unset (all black, or black up to
// entry 8 and white after it) mean black and white, as every reader shows them.
TEST_F(PcxDisplay, OneBitFilesWithoutTwoHeaderColoursShowBlackAndWhite) {
    struct Case {
        const char* what;
        ColorTriple first, second;
        ColorTriple shownFirst, shownSecond;
    };
    // The first two header colours being equal is what triggers black and white, not their being
    // black: the pair of identical blues is replaced as well, while two different colours stay.
    const Case cases[] = {
        {"all black", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}},
        {"two real colours", {0, 0, 170}, {255, 255, 85}, {0, 0, 170}, {255, 255, 85}},
        {"both the same blue", {0, 0, 170}, {0, 0, 170}, {0, 0, 0}, {255, 255, 255}},
    };
    makeBuffer(8, 1);
    for (const Case& c : cases) {
        PcxFixture f(8, 1, 1, 1, 3);
        // Entries 0 to 7 black and 8 to 15 white, as such writers leave them; the case then sets
        // the first two.
        for (auto& color : f.header.palette16) color = {0, 0, 0};
        for (int i = 8; i < 16; ++i) f.header.palette16[i] = {255, 255, 255};
        f.header.palette16[0] = c.first;
        f.header.palette16[1] = c.second;
        f.lines({0xF0, 0});
        ASSERT_EQ(show(f), 0) << c.what;
        EXPECT_TRUE(sameColor(pwState.logPalette.palPalEntry[10], c.shownFirst)) << c.what;
        EXPECT_TRUE(sameColor(pwState.logPalette.palPalEntry[11], c.shownSecond)) << c.what;
        ColorTriple read[256];
        // Reads the file that show has just saved. pwPcxPalette must apply the same
        // black-and-white rule as the display, or a caller would get colours other than those on
        // screen.
        ASSERT_EQ(pwPcxPalette(env.folder.file("picture.pcx").c_str(), read), 16);
        EXPECT_TRUE(sameColor(pwState.logPalette.palPalEntry[11], read[1])) << c.what;
    }
    // Files of more bits keep their header colours as they are.
    PcxFixture two(4, 1, 2, 1, 3);
    for (auto& color : two.header.palette16) color = {0, 0, 0};
    two.lines({0x1B, 0});
    ASSERT_EQ(show(two), 0);
    EXPECT_TRUE(sameColor(pwState.logPalette.palPalEntry[11], ColorTriple{0, 0, 0}));
}

}  // namespace
