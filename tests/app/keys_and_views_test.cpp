// SPDX-License-Identifier: MIT
// The program's keys on the headless screen: '/' and '*' switch between the stretched,
// fitted and actual-size views, '+' and '-' zoom, the arrows, drags and the wheel pan;
// Page Down and its kin step through the files of the command line or of a drop; Ctrl+Q
// and 'q' quit; F11 and 'f' go fullscreen.
#include <gtest/gtest.h>

#include <sstream>

#include "app/file_list.h"
#include "support/bmp_fixture.h"
#include "support/flic_env.h"
#include "support/program_env.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// Gives 0xRRGGBB, the form that program.shown() is compared in: a colour of 255, 128, 0 becomes
// 0xFF8000.
uint32_t rgbOf(const ColorTriple& c) { return uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue; }

// A test here saves its pictures with picture(), opens one, sends keys or mouse messages, and
// compares the client area with shows(). The helpers depend on each other: colorAt() recomputes
// the pattern that picture() draws, so shows() can only judge pictures made by picture(). Change
// the pattern in both places or in neither.
class KeysAndViews : public ::testing::Test {
protected:
    // A picture of four colours whose pixel (x, y) has colour (x + 2y) % 4, saved in the
    // scratch folder.
    std::string picture(const std::string& name, int width, int height) {
        pwtest::BmpFixture bmp;
        bmp.width = width;
        bmp.height = height;
        bmp.colors = pwtest::distinctColors(4);
        // Neighbours to the right and below differ in colour, so a picture shown one pixel off is
        // noticed. The pattern repeats after four columns or two rows, and also after a move of
        // two right and one down, so such shifts look the same except at the picture's edges.
        bmp.pixels = pwtest::indices(width, height, [](int x, int y) { return (x + 2 * y) % 4; });
        const std::string path = program.env.folder.file(name);
        pwtest::writeBytes(path, bmp.bytes());
        return path;
    }
    uint32_t colorAt(int x, int y) const { return rgbOf(pwtest::distinctColors(4)[(x + 2 * y) % 4]); }

    // Sends the key and then, unless typed is 0, the character that comes with it. Pumping
    // afterwards lets the program handle both before the test looks at the result. Keys that type
    // nothing, such as the arrows, leave typed at 0.
    void press(UINT key, char typed = 0) {
        platform::userKey(program.window(), key, true);
        if (typed) platform::userTyped(program.window(), typed);
        program.pump();
    }
    // The key code is 0 here, so a test that uses this relies on the character and not on a
    // virtual key.
    void type(char c) { press(0, c); }
    void mouse(UINT message, int x, int y, WPARAM keys, int wheel = 0) {
        platform::userMouse(program.window(), message, x, y, keys, wheel);
        program.pump();
    }

    // True when the client area shows the open picture stretched over `to` (the picture's
    // pixels in whole multiples) and white everywhere else; otherwise says where not.
    ::testing::AssertionResult shows(RECT to) {
        // The size comes from the program, so the comparison is with whichever picture is open at
        // this moment.
        const int w = app.imageWidth, h = app.imageHeight;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // The right and bottom edges are outside the rectangle. It may reach beyond the
                // client area, as zoomed pictures do: only client pixels are visited, so the
                // hidden part goes unchecked.
                const bool inside = x >= to.left && x < to.right && y >= to.top && y < to.bottom;
                // Maps the client pixel back to a picture pixel, rounding down. With an 8x4
                // picture in {0, 8, 64, 40}, client (10, 20) gives 10 * 8 / 64 = 1 and 12 * 4 / 32
                // = 1, so colour (1 + 2) % 4 = 3. The division runs only for inside pixels, so an
                // empty rectangle means all white and never divides by zero.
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
    // The dialog's answer has to be set before the command, because the dialog opens while the
    // command runs.
    program.screen().answerDialog(picture("WIDE.BMP", 8, 4));
    program.command(kCmdBmpOpen);
    EXPECT_TRUE(shows({0, 0, 64, 48})) << "the program starts stretched";
    type('/');
    // The smaller of 64 / 8 and 48 / 4 is 8, giving 64x32; the 16 rows left over are split into 8
    // above and 8 below.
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
    // Here the height decides: 48 / 6 = 8 gives 32x48, with 16 white columns on each side.
    EXPECT_TRUE(shows({16, 0, 48, 48}));
    program.screen().answerDialog(picture("WIDE.BMP", 8, 2));
    program.command(kCmdBmpOpen);
    // The new picture is 64x16 and starts at row 16. Columns 16 to 47 above and below it held the
    // tall picture, and shows() demands white there.
    EXPECT_TRUE(shows({0, 16, 64, 32}));
}

TEST_F(KeysAndViews, PlayInTheFittedViewPastesEveryFrameWhereTheViewPutsIt) {
    using namespace pwtest::flic;
    const std::string path = program.env.folder.file("BAND.FLI");
    const Bytes red = chunk(4, colors({{0, {255, 0, 0}}}));
    // Both frames fill the picture with colour 0, which the palette chunk of the first frame makes
    // red. The second frame brings no palette, so it has to be shown with the one already set.
    const Bytes allRed = chunk(15, solidByteRun(8, 4, 0));
    save(path, file(header(kFli, 2, 8, 4), {frame({red, allRed}), frame({allRed})}));
    program.screen().answerDialog(path);
    program.command(kCmdFlicOpen);
    type('/');
    // Escape must be down before the command, since the test gets no turn while Play runs, and it
    // is let go afterwards.
    program.screen().setKeyDown(VK_ESCAPE, true);
    program.command(kCmdFlicPlay);
    program.screen().setKeyDown(VK_ESCAPE, false);
    // The 8x4 frame fits as 64x32 from row 8, so rows 7 and 40 are the white ones that touch it
    // and rows 8 and 39 are its first and last.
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
    // Each row starts from the file that the row before opened, so adding or moving one changes
    // the titles expected after it. Space, Backspace, N and P send a key and a character, which
    // together must make one step: from C.BMP, Space taken twice would end on B.BMP instead of
    // A.BMP.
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
    // An old list is set first so that a drop that merely added to it would show: the step after
    // B.BMP would then reach OLD.BMP.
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

TEST_F(KeysAndViews, CtrlQAndQQuitAsTheQuitItemDoes) {
    // 0x11 is the control character that Ctrl+Q types, Q being the 17th letter.
    for (const char typed : {char{0x11}, 'q'}) {
        SCOPED_TRACE(static_cast<int>(typed));
        // Quitting destroys the window, so each character gets a program of its own.
        pwtest::Program quitting;
        platform::userKey(quitting.window(), typed == 'q' ? 'Q' : 'Q', true);
        platform::userTyped(quitting.window(), typed);
        EXPECT_FALSE(quitting.pump()) << "WM_QUIT came";
        EXPECT_FALSE(IsWindow(quitting.window()));
    }
}

TEST_F(KeysAndViews, PlusAndMinusZoomByPowersOfTwoWithASmallPictureCentred) {
    program.screen().answerDialog(picture("SMALL.BMP", 8, 4));
    program.command(kCmdBmpOpen);
    type('*');
    type('+');
    // 16x8 pixels leave 48 columns and 40 rows, hence the corner at (24, 20). The first zoom step
    // thus also moves the picture from the top left, where '*' had put it.
    EXPECT_TRUE(shows({24, 20, 40, 28})) << "twice its size, in the middle";
    type('=');
    EXPECT_TRUE(shows({16, 16, 48, 32})) << "'=' (the unshifted '+') zooms too";
    type('-');
    type('-');
    EXPECT_TRUE(shows({28, 22, 36, 26})) << "back to its actual size, still centred";
    type('*');
    EXPECT_TRUE(shows({0, 0, 8, 4})) << "'*' is the actual size from the top left again";
}

TEST_F(KeysAndViews, ZoomStopsAtAnEighthAndAtThirtyTwoTimes) {
    program.screen().answerDialog(picture("FULL.BMP", 64, 48));
    program.command(kCmdBmpOpen);
    type('*');
    // Three halvings reach an eighth; the other three must change nothing.
    for (int i = 0; i < 6; ++i) type('-');
    // At this size every eighth picture pixel is taken, and all of those have colour 0, so this
    // checks the rectangle rather than the sampling.
    EXPECT_TRUE(shows({28, 21, 36, 27})) << "an eighth of 64x48, centred";
    // Eight doublings lead from an eighth to 32 times, and the last four must change nothing.
    for (int i = 0; i < 12; ++i) type('+');
    // 32 times about the centre: picture point (32, 24) stays at client (32, 24).
    EXPECT_TRUE(shows({32 - 32 * 32, 24 - 24 * 32, 32 + 32 * 32, 24 + 24 * 32}));
}

TEST_F(KeysAndViews, DragsArrowsAndTheWheelPanAZoomedPictureLargerThanTheWindow) {
    program.screen().answerDialog(picture("PAN.BMP", 32, 24));
    program.command(kCmdBmpOpen);
    type('*');
    type('+');
    type('+');
    // Four times about the client's centre: picture point (16, 12) stays at (32, 24).
    EXPECT_TRUE(shows({-32, -24, 96, 72}));
    mouse(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    // The mouse moved by (8, 4), so the corner goes from (-32, -24) to (-24, -20).
    mouse(WM_MOUSEMOVE, 18, 14, MK_LBUTTON);
    mouse(WM_LBUTTONUP, 18, 14, 0);
    EXPECT_TRUE(shows({-24, -20, 104, 76})) << "the picture follows the drag";
    mouse(WM_MOUSEMOVE, 40, 40, 0);
    EXPECT_TRUE(shows({-24, -20, 104, 76})) << "a move without the button leaves it";
    mouse(WM_LBUTTONDOWN, 0, 0, MK_LBUTTON);
    // Followed fully, the drag would put the corner at (36, 20); each axis stops at 0 so that no
    // white opens up beside the picture.
    mouse(WM_MOUSEMOVE, 60, 40, MK_LBUTTON);
    EXPECT_TRUE(shows({0, 0, 128, 96})) << "a drag stops at the picture's edge";
    mouse(WM_LBUTTONUP, 60, 40, 0);
    // The view moves right, so the picture moves left: 64 / 8 = 8 pixels. Up and down the step is
    // 48 / 8 = 6.
    press(VK_RIGHT);
    EXPECT_TRUE(shows({-8, 0, 120, 96})) << "Right moves an eighth of the window";
    mouse(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    mouse(WM_LBUTTONUP, 12, 20, 0);
    EXPECT_TRUE(shows({-16, 0, 112, 96})) << "a release away from the press moves it without a motion between";
    press(VK_LEFT);
    press(VK_DOWN);
    EXPECT_TRUE(shows({-8, -6, 120, 90})) << "Down too";
    // The picture was only 6 pixels above its top edge, so it stops at 0.
    mouse(WM_MOUSEWHEEL, 5, 5, 0, WHEEL_DELTA);
    EXPECT_TRUE(shows({-8, 0, 120, 96})) << "the wheel away from the user moves the picture down";
    // The scale goes from 4 to 8. Picture column 2 was at -8 + 2 * 4 = 0 and stays there with the
    // left edge at -16, and 32 * 8 = 256 columns then end at 240.
    mouse(WM_MOUSEWHEEL, 0, 0, MK_CONTROL, WHEEL_DELTA);
    EXPECT_TRUE(shows({-16, 0, 240, 192})) << "Ctrl and the wheel zoom about the mouse: picture (2, 0) stays at (0, 0)";
    mouse(WM_MOUSEWHEEL, 0, 0, MK_CONTROL, -2 * WHEEL_DELTA);
    EXPECT_TRUE(shows({-8, 0, 120, 96})) << "and back, one step for a turn of two notches";
}

TEST_F(KeysAndViews, ArrowsKeepTheirWorkWhenTheZoomedPictureFitsTheWindow) {
    program.screen().answerDialog(picture("A.BMP", 8, 4));
    program.command(kCmdBmpOpen);
    program.screen().answerDialog(picture("B.BMP", 8, 4));
    program.command(kCmdBmpOpen);
    SetFileList({program.env.folder.file("A.BMP"), program.env.folder.file("B.BMP")});
    type('+');
    press(VK_RIGHT);
    EXPECT_STREQ(app.fileTitle, "B.BMP") << "Right opened the next file";
}

// F11 comes as a key and 'f' as a character, so both ways in are driven. F11 also leaves the mode,
// and Escape leaves the one that 'f' entered.
TEST_F(KeysAndViews, F11AndFGoFullscreenAndEscapeComesBack) {
    press(VK_F11);
    EXPECT_TRUE(IsWindowFullscreen(program.window()));
    press(VK_F11);
    EXPECT_FALSE(IsWindowFullscreen(program.window()));
    type('f');
    EXPECT_TRUE(IsWindowFullscreen(program.window()));
    press(VK_ESCAPE);
    EXPECT_FALSE(IsWindowFullscreen(program.window()));
}

}  // namespace
