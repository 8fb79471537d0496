// SPDX-License-Identifier: MIT
// The program's keys on the headless screen: '/' and '*' switch between the stretched,
// fitted and actual-size views; Page Down and its kin step through the files of the
// command line or of a drop; Ctrl+Q quits.
#include <gtest/gtest.h>

#include <sstream>

#include "app/file_list.h"
#include "support/bmp_fixture.h"
#include "support/flic_env.h"
#include "support/program_env.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

uint32_t rgbOf(const ColorTriple& c) { return uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue; }

class KeysAndViews : public ::testing::Test {
protected:
    // A picture of four colours whose pixel (x, y) has colour (x + 2y) % 4, saved in the
    // scratch folder.
    std::string picture(const std::string& name, int width, int height) {
        pwtest::BmpFixture bmp;
        bmp.width = width;
        bmp.height = height;
        bmp.colors = pwtest::distinctColors(4);
        bmp.pixels = pwtest::indices(width, height, [](int x, int y) { return (x + 2 * y) % 4; });
        const std::string path = program.env.folder.file(name);
        pwtest::writeBytes(path, bmp.bytes());
        return path;
    }
    uint32_t colorAt(int x, int y) const { return rgbOf(pwtest::distinctColors(4)[(x + 2 * y) % 4]); }

    void press(UINT key, char typed = 0) {
        platform::userKey(program.window(), key, true);
        if (typed) platform::userTyped(program.window(), typed);
        program.pump();
    }
    void type(char c) { press(0, c); }

    // True when the client area shows the open picture stretched over `to` (the picture's
    // pixels in whole multiples) and white everywhere else; otherwise says where not.
    ::testing::AssertionResult shows(RECT to) {
        const int w = app.imageWidth, h = app.imageHeight;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= to.left && x < to.right && y >= to.top && y < to.bottom;
                const uint32_t want =
                    inside ? colorAt((x - to.left) * w / (to.right - to.left), (y - to.top) * h / (to.bottom - to.top))
                           : kWhite;
                if (program.shown(x, y) != want) {
                    std::ostringstream why;
                    why << std::hex << "client pixel " << std::dec << x << "," << y << " shows " << std::hex
                        << program.shown(x, y) << ", not " << want;
                    return ::testing::AssertionFailure() << why.str();
                }
            }
        return ::testing::AssertionSuccess();
    }

    pwtest::Program program;  // a 64x48 client area
};

TEST_F(KeysAndViews, SlashFitsThePictureKeepingItsShapeAndStarShowsItsActualSize) {
    program.screen().answerDialog(picture("WIDE.BMP", 8, 4));
    program.command(kCmdBmpOpen);
    EXPECT_TRUE(shows({0, 0, 64, 48})) << "the program starts stretched";
    type('/');
    EXPECT_TRUE(shows({0, 8, 64, 40})) << "fitted: as wide as the client area, centred";
    type('*');
    EXPECT_TRUE(shows({0, 0, 8, 4})) << "actual size, from the top left";
    type('*');
    EXPECT_TRUE(shows({0, 0, 64, 48})) << "a second * goes back to the stretched view";
    type('/');
    type('/');
    EXPECT_TRUE(shows({0, 0, 64, 48})) << "and so does a second /";
}

// A paste of another picture outside the stretched view leaves nothing of the last one.
TEST_F(KeysAndViews, AnOpenInTheFittedViewWhitensWhatThePictureBeforeCovered) {
    program.screen().answerDialog(picture("TALL.BMP", 4, 6));
    program.command(kCmdBmpOpen);
    type('/');
    EXPECT_TRUE(shows({16, 0, 48, 48}));
    program.screen().answerDialog(picture("WIDE.BMP", 8, 2));
    program.command(kCmdBmpOpen);
    EXPECT_TRUE(shows({0, 16, 64, 32}));
}

TEST_F(KeysAndViews, PlayInTheFittedViewPastesEveryFrameWhereTheViewPutsIt) {
    using namespace pwtest::flic;
    const std::string path = program.env.folder.file("BAND.FLI");
    const Bytes red = chunk(4, colors({{0, {255, 0, 0}}}));
    const Bytes allRed = chunk(15, solidByteRun(8, 4, 0));
    save(path, file(header(kFli, 2, 8, 4), {frame({red, allRed}), frame({allRed})}));
    program.screen().answerDialog(path);
    program.command(kCmdFlicOpen);
    type('/');
    program.screen().setKeyDown(VK_ESCAPE, true);
    program.command(kCmdFlicPlay);
    program.screen().setKeyDown(VK_ESCAPE, false);
    for (int y : {0, 7, 40, 47}) EXPECT_EQ(program.shown(10, y), kWhite) << "row " << y;
    for (int y : {8, 39}) EXPECT_EQ(program.shown(10, y), 0xFF0000u) << "row " << y;
}

TEST_F(KeysAndViews, PageDownAndItsKinStepThroughTheListRoundItsEnds) {
    SetFileList({picture("A.BMP", 4, 2), picture("B.BMP", 4, 2), picture("C.BMP", 4, 2)});
    ShowResult(OpenListedFile(0));
    struct Step {
        UINT key;
        char typed;
        const char* title;
    };
    const Step steps[] = {
        {VK_NEXT, 0, "B.BMP"},   {VK_NEXT, 0, "C.BMP"}, {VK_NEXT, 0, "A.BMP"},   {VK_PRIOR, 0, "C.BMP"},
        {VK_RIGHT, 0, "A.BMP"},  {VK_LEFT, 0, "C.BMP"}, {VK_SPACE, ' ', "A.BMP"}, {VK_BACK, 8, "C.BMP"},
        {'N', 'n', "A.BMP"},     {'P', 'p', "C.BMP"},
    };
    for (const Step& s : steps) {
        press(s.key, s.typed);
        EXPECT_STREQ(app.fileTitle, s.title) << "after key " << s.key;
    }
    EXPECT_TRUE(program.screen().messageBoxes.empty());
}

TEST_F(KeysAndViews, ADropOpensItsFirstFileAndMakesTheListOfAll) {
    const std::string a = picture("A.BMP", 4, 2), b = picture("B.BMP", 4, 2);
    SetFileList({picture("OLD.BMP", 4, 2)});
    platform::userDroppedFiles(program.window(), {a, b});
    program.pump();
    EXPECT_STREQ(app.fileTitle, "A.BMP");
    EXPECT_STREQ(app.filePath, a.c_str());
    press(VK_NEXT);
    EXPECT_STREQ(app.fileTitle, "B.BMP");
    press(VK_NEXT);
    EXPECT_STREQ(app.fileTitle, "A.BMP") << "the drop's two files, not the old list";
    platform::userDroppedFiles(program.window(), {b});
    program.pump();
    EXPECT_STREQ(app.fileTitle, "B.BMP");
    EXPECT_TRUE(program.screen().messageBoxes.empty());
}

TEST_F(KeysAndViews, CtrlQQuitsAsTheQuitItemDoes) {
    platform::userKey(program.window(), 'Q', true);
    platform::userTyped(program.window(), 0x11);
    EXPECT_FALSE(program.pump()) << "WM_QUIT came";
    EXPECT_FALSE(IsWindow(program.window()));
}

}  // namespace
