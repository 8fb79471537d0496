// SPDX-License-Identifier: MIT
// The PCX menu on the headless screen: Open, Make and Info, and what they report.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/pcx_fixtures.h"
#include "support/pcx_reference.h"
#include "support/program_env.h"

namespace {

namespace fs = std::filesystem;
using pwtest::PcxFixture;
using Bytes = std::vector<uint8_t>;

uint32_t rgb(const ColorTriple& c) { return static_cast<uint32_t>(c.red) << 16 | c.green << 8 | c.blue; }

// 320 x 200 of 8 bits whose window is (100, 50) to (419, 249): pixel (x, y) has colour
// index (x / 40 + y / 50 * 8) of the block.
PcxFixture windowedPicture() {
    PcxFixture f(320, 200, 8, 1, 5, 100, 50);
    Bytes pixels;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) pixels.push_back(static_cast<uint8_t>(x / 40 + y / 50 * 8));
    // The picture is 8 blocks across and 4 down, each 40x50 pixels, with indices 0 to 31.
    f.lines(pixels).paletteBlock(pwtest::distinctColors());
    return f;
}

// 16 colours in four planes, 8 x 4: pixel (x, y) has colour (x + y) % 16.
PcxFixture sixteenColours() {
    PcxFixture f(8, 4, 1, 4, 3);
    Bytes lines;
    for (int y = 0; y < 4; ++y)
        for (int p = 0; p < 4; ++p) {
            uint8_t b = 0;
            for (int x = 0; x < 8; ++x)
                if ((((x + y) % 16) >> p) & 1) b |= static_cast<uint8_t>(0x80 >> x);
            // Eight pixels of one bit fill one byte; the second is padding, because a PCX plane's
            // line has an even number of bytes.
            lines.insert(lines.end(), {b, 0});
        }
    f.lines(lines);
    return f;
}

// Any open picture can be written as a BMP, so that menu's Make is enabled, but its Info stays
// gray because the open file is a PCX. The flic items stay gray too.
void expectMenuAfterOpen(const pwtest::Program& program) {
    for (UINT id : {kCmdPcxMake, kCmdPcxInfo, kCmdBmpMake}) EXPECT_FALSE(program.grayed(id)) << id;
    for (UINT id : {kCmdBmpInfo, kCmdFlicPlay, kCmdFlicFrame, kCmdFlicReset, kCmdFlicInfo})
        EXPECT_TRUE(program.grayed(id)) << id;
}

// Three planes of 8 bits: the picture in its own colours, Info's count of true colour,
// and a Make that writes the fitted picture in 8 bits.
TEST(PcxOpen, ATrueColourFileShowsItsColoursAndInfoCountsTrueColour) {
    pwtest::Program program(24, false, 64, 48);
    PcxFixture f(2, 1, 8, 3);
    // The line holds all reds, then all greens, then all blues. Pixel 0 takes the first byte of
    // each plane, 0xFF8000, and pixel 1 the second, 0x102030.
    f.lines({0xFF, 0x10, /* green */ 0x80, 0x20, /* blue */ 0x00, 0x30});
    const std::string path = f.save(program.env.folder.file("rgb.pcx"));
    program.screen().answerDialog(path);
    program.command(kCmdPcxOpen);
    EXPECT_TRUE(program.screen().messageBoxes.empty());
    EXPECT_EQ(program.shown(0, 0), 0xFF8000u);
    // The 2x1 picture is stretched over 64x48, so the top left and bottom right corners show its
    // two pixels.
    EXPECT_EQ(program.shown(63, 47), 0x102030u);
    program.command(kCmdPcxInfo);
    // Three planes of 8 bits make 24 bits, and 2 to the power of 24 is 16777216.
    EXPECT_EQ(program.lastMessage().text, "rgb.pcx\n2x1 pixels\n16777216 colors");
    // The name has no folder and no extension; the file is expected in the current folder with
    // .pcx added.
    program.screen().answerDialog("OUT");
    program.screen().answerOverwrite(true);
    program.command(kCmdPcxMake);
    const std::optional<pwtest::RgbPicture> made = pwtest::pillowReadPcx(program.env.folder.file("cwd/OUT.pcx"));
    // Without Pillow nothing can read the file back independently, so the test ends here and rests
    // on the checks above.
    if (!pwtest::pillowMissing().empty()) return;
    ASSERT_TRUE(made);
    // Two colours fit easily into 256, so the 8-bit file must hold both exactly.
    EXPECT_EQ(made->pixels, (std::vector<uint32_t>{0xFF8000, 0x102030}));
}

TEST(PcxOpen, AWindowedHeaderOpensAtTheBuffersCorner) {
    // The client area has the picture's size, so a client pixel is a picture pixel. An open that
    // used the window's offset as a position would show everything shifted by (100, 50).
    pwtest::Program program(24, false, 320, 200);
    const std::string path = windowedPicture().save(program.env.folder.file("window.pcx"));
    program.screen().answerDialog(path);
    program.command(kCmdPcxOpen);
    EXPECT_EQ(app.imageWidth, 320);
    EXPECT_EQ(app.imageHeight, 200);
    EXPECT_EQ(pwState.width, 320);
    EXPECT_EQ(pwState.height, 200);
    EXPECT_TRUE(program.screen().messageBoxes.empty());
    const auto colors = pwtest::distinctColors();
    // The points are both ends of the first block, the start of the next one, the last pixel with
    // index 7 + 3 * 8 = 31, and an inner one with index 4 + 2 * 8 = 20.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{39, 49}, std::pair{40, 0}, std::pair{319, 199}, std::pair{160, 120}})
        EXPECT_EQ(program.shown(x, y), rgb(colors[x / 40 + y / 50 * 8])) << x << "," << y;
    // The count is that of the whole palette block, though the pixels use only 32 of its colours.
    EXPECT_EQ(app.colorCount, 256);
    expectMenuAfterOpen(program);
    // The dialog offered the format's one filter entry.
    ASSERT_FALSE(program.screen().dialogsShown.empty());
    EXPECT_EQ(program.screen().dialogsShown.back().description, "PCX files (*.pcx)");
    EXPECT_EQ(program.screen().dialogsShown.back().pattern, "*.pcx");
}

TEST(PcxOpen, AFileThatIsNotPcxIsNamedInAStopMessage) {
    pwtest::Program program;
    PcxFixture f(4, 4);
    // Only this byte is wrong, so the refusal must come from it and not from the size or the
    // pixels.
    f.header.manufacturer = 0x42;
    const std::string path = f.save(program.env.folder.file("fake.pcx"));
    program.screen().answerDialog(path);
    program.command(kCmdPcxOpen);
    auto box = program.lastMessage();
    EXPECT_EQ(box.caption, "PCX");
    EXPECT_EQ(box.text, "fake.pcx is not a PCX file.");
    EXPECT_EQ(box.type, MB_OK | MB_ICONSTOP);
    // The image and the menu stay as they were.
    EXPECT_EQ(pwState.width, 4);
    // The buffer is 4x1 before any picture is opened, and a refused file must not resize it.
    EXPECT_EQ(pwState.height, 1);
    EXPECT_TRUE(program.grayed(kCmdPcxMake));
    EXPECT_TRUE(program.grayed(kCmdPcxInfo));
}

TEST(PcxOpen, APictureThatCannotBeShownIsReportedAndChangesNothing) {
    pwtest::Program program;
    // A window whose bottom lies above its top holds no pixels.
    PcxFixture f(4, 4);
    // The header's limits are inclusive, so the height is yMax - yMin + 1 = 0. The file still
    // counts as a PCX, which is why the message differs from the one for a foreign file.
    f.header.yMax = static_cast<int16_t>(f.header.yMin - 1);
    const std::string path = f.save(program.env.folder.file("empty.pcx"));
    program.screen().answerDialog(path);
    program.command(kCmdPcxOpen);
    auto box = program.lastMessage();
    EXPECT_EQ(box.caption, "PCX");
    EXPECT_EQ(box.text, "empty.pcx cannot be shown.");
    EXPECT_EQ(box.type, MB_OK | MB_ICONSTOP);
    // No picture was open before, so the count stays 0 and the window stays white.
    EXPECT_EQ(app.colorCount, 0);
    for (UINT id : {kCmdPcxMake, kCmdPcxInfo, kCmdBmpMake}) EXPECT_TRUE(program.grayed(id)) << id;
    EXPECT_TRUE(program.allShown(0xFFFFFF));
}

TEST(PcxOpen, CancellingDoesNothing) {
    pwtest::Program program;
    program.screen().cancelDialog();
    program.command(kCmdPcxOpen);
    EXPECT_TRUE(program.screen().messageBoxes.empty());
    EXPECT_TRUE(program.grayed(kCmdPcxInfo));
    EXPECT_TRUE(program.allShown(0xFFFFFF));
}

TEST(PcxInfo, ReportsTitleSizeAndColoursOfASixteenColourFile) {
    pwtest::Program program;
    const std::string path = sixteenColours().save(program.env.folder.file("planes.pcx"));
    program.screen().answerDialog(path);
    program.command(kCmdPcxOpen);
    // Row 1 has colours 1 to 8, and the buffer holds 11 to 18: the sixteen colours of the file are
    // placed from palette entry 10 on.
    EXPECT_EQ(pwtest::bufferRow(1, 8), (Bytes{11, 12, 13, 14, 15, 16, 17, 18}));
    program.command(kCmdPcxInfo);
    auto box = program.lastMessage();
    EXPECT_EQ(box.caption, "PCX");
    EXPECT_EQ(box.text, "planes.pcx\n8x4 pixels\n16 colors");
    EXPECT_EQ(box.type, MB_OK | MB_ICONINFORMATION);
    // The BMP menu's Make then writes the picture with 4 bits a pixel.
    const std::string bmp = program.env.folder.file("planes.bmp");
    program.screen().answerDialog(bmp);
    program.command(kCmdBmpMake);
    const Bytes file = pwtest::readFile(bmp);
    // A BMP's file header of 14 bytes and info header of 40 make 54. Bytes 28 and 29 read below
    // are the bits per pixel, low byte first.
    ASSERT_GE(file.size(), 54u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[28] | file[29] << 8, 4);
}

TEST(PcxMake, AlwaysWritesTwoHundredFiftySixColours) {
    pwtest::Program program;
    const PcxFixture source = sixteenColours();
    program.screen().answerDialog(source.save(program.env.folder.file("planes.pcx")));
    program.command(kCmdPcxOpen);
    // Makes sure the source really has 16 colours, so the 8 bits found later come from Make and
    // not from the file that was opened.
    ASSERT_EQ(app.colorCount, 16);
    const std::string made = program.env.folder.file("made.pcx");
    program.screen().answerDialog(made);
    program.command(kCmdPcxMake);
    EXPECT_TRUE(program.screen().messageBoxes.empty());
    const Bytes file = pwtest::readFile(made);
    // 128 bytes of header and 769 of palette block, one marker byte and 256 * 3 colour bytes; the
    // file must be longer, since the pixels lie between them.
    ASSERT_GT(file.size(), 128u + 769u);
    PcxHeader h;
    std::memcpy(&h, file.data(), sizeof h);
    EXPECT_EQ(h.bitsPerPixel, 8);
    EXPECT_EQ(h.planes, 1);
    // The limits are inclusive, so a width of 8 and a height of 4 from corner 0 give 7 and 3.
    EXPECT_EQ(h.xMax, 7);
    EXPECT_EQ(h.yMax, 3);
    ColorTriple colors[256];
    EXPECT_EQ(pwPcxPalette(made.c_str(), colors), 256);
    // The file keeps the buffer's numbering, so the source's sixteen colours are found at entries
    // 10 to 25.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rgb(colors[10 + i]), rgb(source.header.palette16[i])) << i;
    // The saved file is now the current one.
    EXPECT_EQ(std::string(app.filePath), made);
}

TEST(PcxMake, AFailedWriteIsReportedAndKeepsTheEarlierFile) {
    pwtest::Program program(24, false, 320, 200);
    program.screen().answerDialog(windowedPicture().save(program.env.folder.file("window.pcx")));
    program.command(kCmdPcxOpen);
    const std::string target = program.env.folder.file("target.pcx");
    { std::ofstream(target) << "earlier"; }
    program.screen().answerDialog(target);
    // The target exists already, so the question about overwriting needs an answer too.
    program.screen().answerOverwrite(true);
    {
        // The limit makes the write fail partway: each of the 200 lines has 8 runs of 40 pixels,
        // or 16 packed bytes, so the pixels alone take 3200. It ends with this block, before the
        // results are read.
        pwtest::FileSizeLimit limit(1000);
        program.command(kCmdPcxMake);
    }
    auto box = program.lastMessage();
    EXPECT_EQ(box.caption, "PCX");
    EXPECT_EQ(box.text, "Cannot write target.pcx.");
    EXPECT_EQ(box.type, MB_OK | MB_ICONSTOP);
    // Make must not spoil the old file before the new one is complete, so the earlier bytes are
    // all still there.
    EXPECT_EQ(pwtest::readFile(target), (Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
}

TEST(PcxOpen, CorpusFilesShowInTheWindowAsPillowReadsThem) {
    PW_NEED_CORPUS();
    PCX_NEED_PILLOW();
    for (const char* name : {"odd_stride.pcx", "pil184.pcx"}) {
        const std::string path = pwtest::corpusDir() + "/pcx/" + name;
        // Skipping ends the whole test, not just this round of the loop.
        if (!fs::exists(path)) GTEST_SKIP() << name << " is not in the corpus";
        auto pillow = pwtest::pillowReadPcx(path);
        ASSERT_TRUE(pillow.has_value()) << name;
        // A client area of the picture's own size: the paste copies pixel for pixel.
        pwtest::Program program(24, false, pillow->width, pillow->height);
        program.screen().answerDialog(path);
        program.command(kCmdPcxOpen);
        ASSERT_EQ(app.imageWidth, pillow->width) << name;
        // The assertion in the loop stops at the first wrong pixel, so a bad picture gives one
        // message and not one for each pixel.
        for (int y = 0; y < pillow->height; ++y)
            for (int x = 0; x < pillow->width; ++x)
                ASSERT_EQ(program.shown(x, y), pillow->at(x, y)) << name << " at " << x << "," << y;
    }
}

}  // namespace
