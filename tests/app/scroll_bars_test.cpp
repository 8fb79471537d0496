// SPDX-License-Identifier: MIT
// The zoomed view's scroll bars on the headless screen, whose bars take 8 pixels of the
// 64x48 client area each: shown only where the zoomed picture is larger than the window,
// their thumbs where pans and zooms put the picture, and their moves pan it.
#include <gtest/gtest.h>

#include <string>

#include "support/bmp_fixture.h"
#include "support/program_env.h"

namespace {

constexpr int kBar = 8;

uint32_t rgbOf(const ColorTriple& c) { return uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue; }

class ScrollBars : public ::testing::Test {
protected:
    void SetUp() override { program.screen().setScrollBarThickness(kBar); }

    // A picture whose pixel (x, y) has index 10 + (x + width * y) % 236, opened: the
    // palette's first and last ten entries may be shown as the screen's own colours.
    void open(int width, int height) {
        pwtest::BmpFixture bmp;
        bmp.width = width;
        bmp.height = height;
        bmp.colors = pwtest::distinctColors(256);
        bmp.pixels = pwtest::indices(width, height, [width](int x, int y) { return 10 + (x + width * y) % 236; });
        const std::string path = program.env.folder.file("PICTURE.BMP");
        pwtest::writeBytes(path, bmp.bytes());
        program.screen().answerDialog(path);
        program.command(kCmdBmpOpen);
    }
    uint32_t colorAt(int x, int y) const { return rgbOf(pwtest::distinctColors(256)[10 + (x + app.imageWidth * y) % 236]); }

    void backToStretched() {
        for (int i = 0; i < 2 && app.view != View::Stretched; ++i) type("*");
    }
    void type(const std::string& characters) {
        for (char c : characters) {
            platform::userTyped(program.window(), c);
            program.pump();
        }
    }
    void press(UINT key) {
        platform::userKey(program.window(), key, true);
        program.pump();
    }
    void scroll(int bar, WPARAM code, int position = 0) {
        platform::userScrolled(program.window(), bar, code, position);
        program.pump();
    }
    bool shown(int bar) const {
        return (GetWindowLong(program.window(), GWL_STYLE) & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
    }
    RECT client() const {
        RECT rect{};
        GetClientRect(program.window(), &rect);
        return rect;
    }
    // True when the client area's corners show the picture at `scale` from the bars'
    // positions, which count shown pixels.
    ::testing::AssertionResult showsAtBars(int scale) {
        const int h = GetScrollPos(program.window(), SB_HORZ), v = GetScrollPos(program.window(), SB_VERT);
        const RECT c = client();
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{c.right - 1, c.bottom - 1}}) {
            const uint32_t want = colorAt((h + x) / scale, (v + y) / scale), got = program.shown(x, y);
            if (got != want)
                return ::testing::AssertionFailure() << "client pixel " << x << "," << y << " shows " << std::hex << got
                                                     << ", not " << want << " (bars at " << std::dec << h << ", " << v
                                                     << ")";
        }
        return ::testing::AssertionSuccess();
    }

    pwtest::Program program;  // a 64x48 client area
};

TEST_F(ScrollBars, ShowOnlyWhereTheZoomedPictureIsLargerThanTheWindowAndShrinkTheClientArea) {
    struct Case {
        const char* name;
        int width, height;
        const char* typed;
        bool across, down;
    };
    const Case cases[] = {
        {"actual size, larger than the window", 100, 80, "*", false, false},
        {"zoomed to just the window's size", 32, 24, "*+", false, false},
        {"zoomed larger both ways", 32, 24, "*++", true, true},
        {"zoomed wider only", 40, 10, "*+", true, false},
        {"zoomed taller only", 10, 30, "*+", false, true},
        {"wider, and the bar across leaves it too tall", 34, 22, "*+", true, true},
        {"zoomed, then fitted", 32, 24, "*++/", false, false},
        {"zoomed, then out again", 32, 24, "*++-", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backToStretched();
        open(c.width, c.height);
        type(c.typed);
        EXPECT_EQ(shown(SB_HORZ), c.across);
        EXPECT_EQ(shown(SB_VERT), c.down);
        const RECT rect = client();
        EXPECT_EQ(rect.right, 64 - (c.down ? kBar : 0));
        EXPECT_EQ(rect.bottom, 48 - (c.across ? kBar : 0));
        EXPECT_EQ(app.clientWidth, rect.right) << "the program took the new size";
        EXPECT_EQ(app.clientHeight, rect.bottom);
    }
}

TEST_F(ScrollBars, ThumbsFollowZoomsArrowsDragsAndTheWheel) {
    open(16, 16);
    // Eight times about the centre; from four times, whose bars left 56x40, about
    // (28, 20): picture point (3.5, 4.5) at the top left.
    type("*+++");
    ASSERT_TRUE(shown(SB_HORZ) && shown(SB_VERT));
    int low = -1, high = -1;
    GetScrollRange(program.window(), SB_HORZ, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 128 - (64 - kBar)) << "as far as the picture moves across";
    GetScrollRange(program.window(), SB_VERT, &low, &high);
    EXPECT_EQ(high, 128 - (48 - kBar));
    EXPECT_EQ(GetScrollPos(program.window(), SB_HORZ), 28);
    EXPECT_EQ(GetScrollPos(program.window(), SB_VERT), 36);
    EXPECT_TRUE(showsAtBars(8));
    press(VK_RIGHT);  // an eighth of the 56 columns
    EXPECT_EQ(GetScrollPos(program.window(), SB_HORZ), 35);
    EXPECT_TRUE(showsAtBars(8));
    platform::userMouse(program.window(), WM_LBUTTONDOWN, 30, 20, MK_LBUTTON);
    platform::userMouse(program.window(), WM_LBUTTONUP, 25, 21, 0);
    program.pump();
    EXPECT_EQ(GetScrollPos(program.window(), SB_HORZ), 40) << "a drag left moves the thumb right";
    EXPECT_EQ(GetScrollPos(program.window(), SB_VERT), 35);
    platform::userMouse(program.window(), WM_MOUSEWHEEL, 5, 5, 0, -WHEEL_DELTA);
    program.pump();
    EXPECT_EQ(GetScrollPos(program.window(), SB_VERT), 40) << "the wheel towards the user: an eighth of 40 rows";
    EXPECT_TRUE(showsAtBars(8));
    type("-");  // four times about (28, 20): picture point (8.5, 7.5) stays there
    EXPECT_EQ(GetScrollPos(program.window(), SB_HORZ), 6);
    EXPECT_EQ(GetScrollPos(program.window(), SB_VERT), 10);
    EXPECT_TRUE(showsAtBars(4));
}

TEST_F(ScrollBars, ABarsMovePansThePictureThatFar) {
    struct Case {
        const char* name;
        int bar;
        WPARAM code;
        int position;
        int across, down;  // the bars' positions after it, from 28 and 36
    };
    // The client area is 56x40; a line is an eighth of it, a page the rest.
    const Case cases[] = {
        {"a line right", SB_HORZ, SB_LINEDOWN, 0, 35, 36},
        {"a line left", SB_HORZ, SB_LINEUP, 0, 21, 36},
        {"a page right stops at the end", SB_HORZ, SB_PAGEDOWN, 0, 72, 36},
        {"a page left stops at the start", SB_HORZ, SB_PAGEUP, 0, 0, 36},
        {"the thumb dragged across", SB_HORZ, SB_THUMBTRACK, 60, 60, 36},
        {"the thumb let go across", SB_HORZ, SB_THUMBPOSITION, 10, 10, 36},
        {"a line down", SB_VERT, SB_LINEDOWN, 0, 28, 41},
        {"a page up", SB_VERT, SB_PAGEUP, 0, 28, 1},
        {"the thumb dragged down", SB_VERT, SB_THUMBTRACK, 56, 28, 56},
        {"the thumb past the end", SB_VERT, SB_THUMBTRACK, 500, 28, 88},
        {"the end of a scroll", SB_VERT, SB_ENDSCROLL, 0, 28, 36},
    };
    open(16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backToStretched();
        type("*+++");  // the bars at 28 and 36, as above
        ASSERT_EQ(GetScrollPos(program.window(), SB_HORZ), 28);
        ASSERT_EQ(GetScrollPos(program.window(), SB_VERT), 36);
        scroll(c.bar, c.code, c.position);
        EXPECT_EQ(GetScrollPos(program.window(), SB_HORZ), c.across);
        EXPECT_EQ(GetScrollPos(program.window(), SB_VERT), c.down);
        EXPECT_TRUE(showsAtBars(8));
    }
}

}  // namespace
