// SPDX-License-Identifier: MIT
// The BMP menu on the headless screen: Open, Make and Info as a user meets them.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/bmp_fixture.h"
#include "support/program_env.h"
#include "support/test_names.h"

namespace {

using pwtest::BmpFixture;

// Builds a picture whose pixel values follow (x + 3y) modulo the number of colours, so a wrong
// row, column or flip tends to show as a wrong colour. With 16 colours and a width of 4, row 0
// holds 0 1 2 3 and row 1 holds 3 4 5 6. Zero colours means no colour table, and the values then
// wrap at 256.
BmpFixture picture(int w, int h, uint16_t bits, int colors) {
    BmpFixture f;
    f.width = w;
    f.height = h;
    f.bitsPerPixel = bits;
    f.colors = pwtest::distinctColors(colors);
    int levels = colors > 0 ? colors : 256;
    f.pixels = pwtest::indices(w, h, [&](int x, int y) { return (x + 3 * y) % levels; });
    return f;
}

// Packs a table entry as 0xRRGGBB, the form in which the tests read window pixels and decode
// written files, so the values compare directly.
uint32_t rgbOf(const ColorTriple& c) { return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue; }

// Holds a running program and the steps a user takes with it. GoogleTest builds a new object for
// each TEST_F, so the message boxes and files of one test do not count in another.
class BmpCommands : public ::testing::Test {
protected:
    // The default arguments are what let TEST_F build the fixture without arguments: a 24-bit
    // display with a 64 x 48 client area.
    explicit BmpCommands(int depth = 24, int w = 64, int h = 48) : program(depth, false, w, h) {}
    std::string save(const BmpFixture& f, const std::string& name) { return saveBytes(f.bytes(), name); }
    // Returns the full path as well as writing the file, because the Open dialog is answered with
    // it and tests compare it with app.filePath. A name used twice simply replaces the earlier
    // file.
    std::string saveBytes(const std::vector<uint8_t>& bytes, const std::string& name) {
        std::string path = program.env.folder.file(name);
        pwtest::writeBytes(path, bytes);
        return path;
    }
    // The answer has to be queued before the command, since the dialog runs inside the command. It
    // checks nothing itself, so refused files go through it too.
    void open(const std::string& path) {
        program.screen().answerDialog(path);
        program.command(kCmdBmpOpen);
    }
    // Make, answering the Save dialog with a name (the dialog adds .bmp to a bare one).
    void make(const std::string& name) {
        program.screen().answerDialog(name);
        program.command(kCmdBmpMake);
    }
    // Info puts up a message box of its own, so calling this raises boxes() by one. Count the
    // boxes before asking.
    std::string info() {
        program.command(kCmdBmpInfo);
        return program.lastMessage().text;
    }
    // Counts from the start of the program and is not reset by the helpers here, so a test with
    // several steps compares against an earlier count.
    size_t boxes() { return program.screen().messageBoxes.size(); }
    pwtest::Program program;
};

TEST_F(BmpCommands, OpenThenInfoTellsTitleSizeAndColours) {
    std::string path = save(picture(640, 480, 8, 256), "PICTURE.BMP");
    open(path);
    EXPECT_EQ(boxes(), 0u);
    // The largest coordinates are one less than the size, as they count from 0: 640 x 480 gives
    // 639 and 479.
    EXPECT_EQ(pwGetMaxX(), 639);
    EXPECT_EQ(pwGetMaxY(), 479);
    EXPECT_EQ(info(), "PICTURE.BMP\n640x480 pixels\n256 colors");
    EXPECT_EQ(program.lastMessage().caption, "BMP");
    EXPECT_EQ(program.lastMessage().type, MB_OK | MB_ICONINFORMATION);
}

TEST_F(BmpCommands, AFileThatIsNotBmpIsRefusedAndChangesNothingElse) {
    open(save(picture(4, 2, 8, 16), "GOOD.BMP"));
    // Kept to show that the refusal leaves the good picture's buffer in use.
    int16_t buffer = app.buffer;
    // The bytes start with "xx" where a BMP file has "BM". A hundred bytes is more than the 54 of
    // the two headers, so the file is not refused merely for being short.
    std::vector<uint8_t> notBmp(100, 'x');
    std::string bad = saveBytes(notBmp, "NOTES.BMP");
    // A successful Open grays this item, so enabling it by hand reveals whether the refused Open
    // got as far as setting the menu.
    EnableMenuItem(app.menu, kCmdFlicInfo, MF_ENABLED);
    open(bad);
    ASSERT_EQ(boxes(), 1u);
    EXPECT_EQ(program.lastMessage().text, "NOTES.BMP is not a BMP file.");
    EXPECT_EQ(program.lastMessage().caption, "BMP");
    EXPECT_EQ(program.lastMessage().type, MB_OK | MB_ICONSTOP);
    EXPECT_FALSE(program.grayed(kCmdFlicInfo)) << "the menu is left as it was";
    EXPECT_EQ(app.buffer, buffer);
    // The chosen file became the current one all the same: Info names it, with the
    // previous image's size and colours.
    EXPECT_EQ(std::string(app.filePath), bad);
    EXPECT_EQ(info(), "NOTES.BMP\n4x2 pixels\n16 colors");
}

TEST_F(BmpCommands, CancelInEitherDialogDoesNothing) {
    program.screen().cancelDialog();
    program.command(kCmdBmpOpen);
    EXPECT_EQ(boxes(), 0u);
    // The state of a program that has opened nothing: Make grayed, a white window and an empty
    // path. A cancelled first Open must keep it that way.
    EXPECT_TRUE(program.grayed(kCmdBmpMake));
    EXPECT_TRUE(program.allShown(0xFFFFFF));
    EXPECT_EQ(app.filePath[0], 0);

    // This file goes into the scratch folder itself, not its cwd subfolder, so it does not disturb
    // the count of written files below.
    std::string path = save(picture(4, 2, 4, 16), "A.BMP");
    open(path);
    program.screen().cancelDialog();
    program.command(kCmdBmpMake);
    EXPECT_EQ(boxes(), 0u);
    EXPECT_EQ(std::string(app.filePath), path);
    size_t files = 0;
    // A bare name given to Make ends up in cwd, so that is where a stray file would appear. The
    // bool adds 1 for a regular file, and the iterator throws if cwd does not exist.
    for (auto& e : std::filesystem::directory_iterator(program.env.folder.path() / "cwd")) files += e.is_regular_file();
    EXPECT_EQ(files, 0u) << "nothing was written";
}

TEST_F(BmpCommands, OpenSetsTheMenuWhateverItWas) {
    // These items start out enabled, the opposite of what the Open must leave, so the checks at
    // the end cannot pass just because the items were gray from the start.
    for (UINT id : {kCmdPcxInfo, kCmdFlicPlay, kCmdFlicFrame, kCmdFlicReset, kCmdFlicInfo})
        EnableMenuItem(app.menu, id, MF_ENABLED);
    open(save(picture(4, 2, 1, 2), "A.BMP"));
    for (UINT id : {kCmdBmpOpen, kCmdBmpMake, kCmdBmpInfo, kCmdPcxOpen, kCmdPcxMake, kCmdFlicOpen})
        EXPECT_FALSE(program.grayed(id)) << id;
    for (UINT id : {kCmdPcxInfo, kCmdFlicPlay, kCmdFlicFrame, kCmdFlicReset, kCmdFlicInfo})
        EXPECT_TRUE(program.grayed(id)) << id;
}

// A picture the display refuses: the user told, and the program as before the Open, here
// with no picture and so nothing to make or tell.
TEST_F(BmpCommands, AnUnsupportedFileIsReportedAndLeavesNothingToMake) {
    BmpFixture rgb = picture(5, 3, 2, 0);  // the handheld systems' depth
    // The pattern reaches 4 + 3 * 2 = 10, which 2 bits cannot hold, so the pixels are dropped and
    // raw bytes are appended instead.
    rgb.pixels.clear();
    std::vector<uint8_t> bytes = rgb.bytes();
    // Five pixels of 2 bits take 10 bits, padded to 4 bytes a row, so three rows need 12 bytes.
    // The 48 given here rule out a refusal for missing pixel data.
    bytes.resize(bytes.size() + 3 * 16, 0x40);
    open(saveBytes(bytes, "RGB.BMP"));
    ASSERT_EQ(boxes(), 1u);
    EXPECT_EQ(program.lastMessage().text,
              "RGB.BMP cannot be shown: this kind of BMP file is not supported.");
    EXPECT_EQ(program.lastMessage().caption, "BMP");
    EXPECT_EQ(program.lastMessage().type, MB_OK | MB_ICONSTOP);
    for (UINT id : {kCmdBmpMake, kCmdBmpInfo, kCmdPcxMake}) EXPECT_TRUE(program.grayed(id)) << id;
    EXPECT_TRUE(program.allShown(0xFFFFFF));
    // Unlike a file that is not a BMP, which becomes the current one, a picture that cannot be
    // shown leaves the title as it was, here empty.
    EXPECT_STREQ(app.fileTitle, "");

    BmpFixture rle = picture(4, 2, 8, 16);
    rle.compression = 2;  // RLE4 of an 8-bit picture
    open(save(rle, "RLE.BMP"));
    EXPECT_EQ(program.lastMessage().text,
              "RLE.BMP cannot be shown: this kind of BMP file is not supported.");
}

// Make writes the smallest depth that holds the picture's colour count.
TEST_F(BmpCommands, MakeWritesTheDepthThatHoldsTheColours) {
    // The offset is 14 + 40 header bytes plus 4 for each entry of a full table: 54 + 4 * 2 = 62 at
    // 1 bit, 54 + 4 * 16 = 118 at 4 bits and 54 + 4 * 256 = 1078 at 8 bits. Three colours need 4
    // bits because 1 bit holds two, and 17 need 8 because 4 bits hold sixteen.
    struct Case {
        uint16_t bits;
        int colors;
        uint16_t wantBits;
        uint32_t wantOffset;
    } cases[] = {{4, 16, 4, 118}, {4, 12, 4, 118}, {1, 2, 1, 62}, {1, 1, 1, 62}, {8, 252, 8, 1078},
                 {8, 17, 8, 1078}, {8, 3, 4, 118}};
    for (const Case& c : cases) {
        BmpFixture f = picture(7, 3, c.bits, c.colors);
        open(save(f, "IN.BMP"));
        EXPECT_EQ(app.colorCount, c.colors) << "Info keeps the file's own count";
        // From the second case on, OUT.bmp already exists, so Make has to be allowed to replace
        // it.
        program.screen().answerOverwrite(true);
        make("OUT");
        std::string out = program.env.folder.file("cwd/OUT.bmp");
        EXPECT_EQ(std::string(app.filePath), out) << "the saved file is the current one";
        std::vector<uint8_t> written = pwtest::readBytes(out);
        // The depth at byte 28 and the pixel offset at byte 10 are read next, and both lie within
        // the 54 header bytes.
        ASSERT_GE(written.size(), 54u) << c.bits << " bits, " << c.colors << " colours";
        EXPECT_EQ(pwtest::le16At(written, 28), c.wantBits) << c.bits << " bits, " << c.colors << " colours";
        EXPECT_EQ(pwtest::le32At(written, 10), c.wantOffset);
        // Each written pixel still has its colour (an 8-bit picture of 3 colours lands at
        // entries 10 to 12, which a 4-bit file holds).
        uint32_t padded = ((7 * c.wantBits + 31) / 32) * 4;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) {
                // BMP rows are stored bottom up, so of three rows row 0 comes last, at 2 - y. Rows
                // are padded to 4 bytes: seven pixels take 8 bytes at 8 bits and 4 bytes at 4 bits
                // or 1 bit.
                const uint8_t* row = written.data() + c.wantOffset + size_t(2 - y) * padded;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 5 is the low half of
                // byte 2; at 1 bit, x = 2 is bit 5 of byte 0.
                int v = c.wantBits == 8 ? row[x] : c.wantBits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                                                   : (row[x / 8] >> (7 - x % 8)) & 1;
                // Table entries follow the 54 header bytes, 4 bytes each in the order blue, green,
                // red, unused, hence the reversed indices in the next statement.
                const uint8_t* entry = written.data() + 54 + v * 4;
                uint32_t got = (uint32_t{entry[2]} << 16) | (uint32_t{entry[1]} << 8) | entry[0];
                // Colours are compared, not indices, because Make may place a colour at another
                // entry than the source file did.
                ASSERT_EQ(got, rgbOf(f.colors[f.pixels[size_t(y * 7 + x)]])) << c.bits << "/" << c.colors << " at " << x << "," << y;
            }
    }
    EXPECT_EQ(boxes(), 0u);
}

// Info tells a true-colour file by the colours its pixels hold (a table it carries, or
// its masks, are not its colours); Make writes the fitted picture with the whole palette.
TEST_F(BmpCommands, TrueColourInfoCountsItsColourBitsAndMakeWritesTheFittedPicture) {
    // The pixels are red, green and blue in every case. The 16-bit values are stored low byte
    // first, so 00 7C is 0x7C00, red in 5-5-5; at 24 bits the order is blue, green, red. The
    // expected count is two to the power of the colour bits: 15 give 32768, 16 give 65536.
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t compression;
        int tableColors;  // a colour table it carries besides
        std::vector<uint8_t> pixels;  // 3 pixels, one row, padded
        const char* info;
    } cases[] = {
        {"5-5-5", 16, 0, 0, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}, "32768 colors"},
        {"5-6-5 bitfields", 16, 3, 0, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}, "65536 colors"},
        {"24 bits with a table", 24, 0, 16, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}, "16777216 colors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpFixture f;
        f.width = 3;
        f.height = 1;
        f.bitsPerPixel = c.bits;
        f.compression = c.compression;
        f.colors = pwtest::distinctColors(c.tableColors);
        // Leaves room between the header and the pixels for three masks of 4 bytes.
        f.gap = c.compression == 3 ? 12 : 0;
        // The raw bytes are given as they stand in the file, row padding included: 6 bytes padded
        // to 8, or 9 padded to 12.
        f.stored = c.pixels;
        std::vector<uint8_t> bytes = f.bytes();
        const uint32_t masks[] = {0xF800, 0x07E0, 0x1F};
        // Writes the masks low byte first into the gap after the 54 header bytes. The green mask
        // 0x07E0 becomes E0 07 00 00 at bytes 58 to 61.
        if (c.compression == 3)
            for (uint32_t k = 0; k < 3; ++k)
                for (int b = 0; b < 4; ++b) bytes[54 + 4 * k + uint32_t(b)] = uint8_t(masks[k] >> (8 * b));
        // Taken anew for each case, because info() in the case before added a box.
        const size_t before = boxes();
        const std::string path = saveBytes(bytes, "RGB.BMP");
        open(path);
        EXPECT_EQ(boxes(), before) << "shown without a message";
        EXPECT_EQ(pwBmpPalette(path.c_str(), nullptr), c.tableColors) << "masks are no colours";
        EXPECT_EQ(info(), std::string("RGB.BMP\n3x1 pixels\n") + c.info);
        program.screen().answerOverwrite(true);
        make("OUT");
        std::vector<uint8_t> written = pwtest::readBytes(program.env.folder.file("cwd/OUT.bmp"));
        // The headers and a table of 256 entries end at 1078, and the one row of three 8-bit
        // pixels is padded to 4 bytes.
        ASSERT_GE(written.size(), 1078u + 4);
        EXPECT_EQ(pwtest::le16At(written, 28), 8);
        const uint32_t want[] = {0xFF0000, 0x00FF00, 0x0000FF};
        for (int x = 0; x < 3; ++x) {
            // Looks the colour up through the written index, so the test does not depend on where
            // the fitted palette places red, green and blue.
            const uint8_t* entry = written.data() + 54 + written[1078 + size_t(x)] * 4;
            EXPECT_EQ((uint32_t{entry[2]} << 16) | (uint32_t{entry[1]} << 8) | entry[0], want[x]) << x;
        }
    }
}

// The parameter is the display depth in bits.
class BmpWindow : public ::testing::TestWithParam<int> {};

// The window shows the picture: a 40 x 30 image in a 40 x 30 client area, pixel for pixel.
TEST_P(BmpWindow, ShowsThePictureInItsColours) {
    pwtest::Program program(GetParam(), false, 40, 30);
    for (uint16_t bits : {8, 4, 1}) {
        // The 4 and 1-bit pictures have full tables of 16 and 2 colours. At 8 bits the pattern
        // runs to 39 + 3 * 29 = 126, so it never wraps at 200.
        BmpFixture f = picture(40, 30, bits, bits == 8 ? 200 : 1 << bits);
        std::string path = program.env.folder.file("SHOW.BMP");
        pwtest::writeBytes(path, f.bytes());
        program.screen().answerDialog(path);
        // The same program opens the three pictures in turn, so each must fully replace the one
        // before, colours included.
        program.command(kCmdBmpOpen);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(program.shown(x, y), rgbOf(f.colors[f.pixels[size_t(y * 40 + x)]]))
                    << bits << " bits at " << x << "," << y;
    }
}

// Runs the test on a palette display of 8 bits and on a true-colour one of 24.
INSTANTIATE_TEST_SUITE_P(Depths, BmpWindow, ::testing::Values(8, 24), pwtest::depthName);

}  // namespace
