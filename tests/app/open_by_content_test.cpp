// SPDX-License-Identifier: MIT
// Files named on the command line or dropped on the window: each opens as its menu's
// Open opens it, the format told by the file's content, and Page Down and Page Up step
// through the list of them.
#include <gtest/gtest.h>

#include "app/file_list.h"
#include "support/bmp_fixture.h"
#include "support/flic_env.h"
#include "support/pcx_fixtures.h"
#include "support/program_env.h"

namespace {

using namespace pwtest::flic;

// What an Open left behind: its result, the menu, the window's pixels, the file's names.
struct Outcome {
    CommandResult result;
    std::vector<int> menu;
    std::vector<uint32_t> pixels;
    // Copies of the program's text buffers, so an Outcome stays valid after its program has ended
    // and another has changed them.
    std::string filePath, fileTitle, dialogTitle;
};

Outcome outcomeOf(pwtest::Program& program, CommandResult result) {
    // Pumps first, so that any repaint the command caused is done before the pixels are read.
    program.pump();
    Outcome out{result, {}, {}, app.filePath, app.fileTitle, app.dialogTitle};
    // Items of all three menus are recorded, so an open that enables an item of another format's
    // menu by mistake makes two outcomes differ.
    for (UINT id : {kCmdBmpMake, kCmdBmpInfo, kCmdPcxMake, kCmdPcxInfo, kCmdFlicPlay, kCmdFlicFrame,
                    kCmdFlicReset, kCmdFlicInfo})
        out.menu.push_back(GetMenuState(app.menu, id, MF_BYCOMMAND));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) out.pixels.push_back(program.shown(x, y));
    return out;
}

// Starts a program of its own, as byContent() does, so both outcomes begin from the same empty
// state and nothing of the first open can leak into the second.
Outcome throughTheMenu(UINT open, const std::string& path) {
    pwtest::Program program;
    program.screen().answerDialog(path);
    return outcomeOf(program, program.run(open));
}

Outcome byContent(const std::string& path) {
    pwtest::Program program;
    return outcomeOf(program, OpenByContent(path));
}

// The compression value goes to the fixture as given. With 2, the test below expects a file that
// is still recognised as a BMP but cannot be shown.
std::string bmpFile(const std::string& path, uint32_t compression = 0) {
    pwtest::BmpFixture bmp;
    bmp.width = 6;
    bmp.height = 4;
    bmp.compression = compression;
    bmp.colors = pwtest::distinctColors(4);
    bmp.pixels = pwtest::indices(6, 4, [](int x, int y) { return (x + y) % 4; });
    pwtest::writeBytes(path, bmp.bytes());
    return path;
}

std::string pcxFile(const std::string& path) {
    pwtest::PcxFixture pcx(4, 2);
    pcx.lines({0, 1, 2, 3, 3, 2, 1, 0}).paletteBlock(pwtest::distinctColors());
    return pcx.save(path);
}

// The palette makes colour 0 red and colour 1 blue. The first frame is all blue and the second all
// red, so the pixels tell which frame is on the screen.
std::string flicFile(const std::string& path) {
    Bytes palette = chunk(4, colors({{0, {255, 0, 0, 0, 0, 255}}}));
    save(path, file(header(kFli, 2, 8, 6),
                    {frame({palette, chunk(15, solidByteRun(8, 6, 1))}), frame({chunk(15, solidByteRun(8, 6, 0))})}));
    return path;
}

class OpenByContentTest : public ::testing::Test {
protected:
    // Kept apart from the programs' own folders, because the same file is opened by programs that
    // start and end one after the other.
    pwtest::TempFolder files;
};

// Every name is misleading, so that only the content can tell the format (each has a dot,
// so that the Open dialog adds no extension of its own).
TEST_F(OpenByContentTest, OpensEachFormatAsItsMenusOpenDoes) {
    struct Case {
        const char* name;
        UINT open;
        std::string path;
        CommandStatus status;
    };
    const Case cases[] = {
        {"a BMP", kCmdBmpOpen, bmpFile(files.file("picture.pcx")), CommandStatus::Done},
        {"a BMP it cannot show", kCmdBmpOpen, bmpFile(files.file("packed.fli"), 2), CommandStatus::NotShown},
        {"a PCX", kCmdPcxOpen, pcxFile(files.file("scan.txt")), CommandStatus::Done},
        {"a flic", kCmdFlicOpen, flicFile(files.file("anim.bmp")), CommandStatus::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome menu = throughTheMenu(c.open, c.path), named = byContent(c.path);
        // The status is checked against a fixed value as well as against the menu's, so two opens
        // that fail in the same way do not pass.
        EXPECT_EQ(named.result.status, c.status);
        EXPECT_EQ(named.result.status, menu.result.status);
        EXPECT_EQ(named.result.text, menu.result.text);
        EXPECT_EQ(named.result.caption, menu.result.caption);
        EXPECT_EQ(named.result.type, menu.result.type);
        EXPECT_EQ(named.menu, menu.menu) << "the menu as after the Open";
        // Compared inside EXPECT_TRUE so that a failure does not print the pixel values.
        EXPECT_TRUE(named.pixels == menu.pixels) << "the window shows what the Open shows";
        // A picture that cannot be shown leaves the earlier file the program's.
        EXPECT_EQ(named.filePath, c.status == CommandStatus::Done ? c.path : "");
        EXPECT_EQ(named.filePath, menu.filePath);
        EXPECT_EQ(named.fileTitle, menu.fileTitle);
        EXPECT_EQ(named.dialogTitle, menu.dialogTitle) << "what Make proposes next";
    }
}

TEST_F(OpenByContentTest, AFileOfNoFormatOrNoneAtAllSaysSoInAStopBox) {
    std::string notes = files.file("notes.txt");
    pwtest::writeBytes(notes, std::vector<uint8_t>(200, 'x'));
    struct Case {
        std::string path;
        const char* text;
    };
    // The messages name the file without its folder. The words in brackets are the system's own
    // text for a missing file.
    const Case cases[] = {
        {notes, "notes.txt is not a BMP, PCX, PNG, GIF, FLI or FLC file."},
        {files.file("gone.bmp"), "gone.bmp cannot be opened (No such file or directory)."},
    };
    for (const Case& c : cases) {
        pwtest::Program program;
        const CommandResult result = OpenByContent(c.path);
        // NotTaken means no format claimed the file, unlike NotShown, which the packed BMP above
        // gives after it was recognised.
        EXPECT_EQ(result.status, CommandStatus::NotTaken) << c.path;
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.caption, "Image File Demo");
        EXPECT_EQ(result.type, MB_OK | MB_ICONSTOP);
        EXPECT_TRUE(program.grayed(kCmdBmpInfo) && program.grayed(kCmdFlicFrame)) << "no picture was taken";
    }
}

// The dialog's own refusal, as a name typed into it that does not fit.
TEST_F(OpenByContentTest, ANameTooLongForTheProgramIsRefusedAsTheDialogRefusesIt) {
    pwtest::Program program;
    // The name alone is longer than kTitleSize, whatever its folder. No such file exists, yet the
    // refusal must be about the length, so the length has to be checked before the file is opened.
    const std::string path = "/" + std::string(kTitleSize, 'a') + ".bmp";
    EXPECT_EQ(OpenByContent(path).status, CommandStatus::NoFile);
    // This text is read from the message box that was shown, not from the returned result.
    EXPECT_EQ(program.lastMessage().text, "The file name is too long.");
}

TEST_F(OpenByContentTest, TheListOpensItsFirstFileAtStartAndStepsRoundItsEnds) {
    const std::string a = bmpFile(files.file("a.bmp")), b = pcxFile(files.file("b.pcx")),
                      c = flicFile(files.file("c.fli"));
    // The list has to be set before start(), which opens its first file, so the test uses
    // HeadlessProgram and calls start() itself.
    HeadlessProgram program(24, 64, 48);
    SetFileList({a, b, c});
    program.start();
    EXPECT_STREQ(app.fileTitle, "a.bmp") << "the first file opens with the window";
    struct Step {
        int step;
        const char* title;
    };
    // The steps add up from a.bmp: the third wraps past the end to a.bmp, the fourth goes back
    // past the start to c.fli, and a step of 0 opens the current file again.
    for (Step s : {Step{1, "b.pcx"}, Step{1, "c.fli"}, Step{1, "a.bmp"}, Step{-1, "c.fli"}, Step{0, "c.fli"}}) {
        EXPECT_TRUE(OpenListedFile(s.step).done());
        EXPECT_STREQ(app.fileTitle, s.title) << "after a step of " << s.step;
    }
    // The last step left the flic open, so its Frame item must be enabled.
    EXPECT_EQ(GetMenuState(app.menu, kCmdFlicFrame, MF_BYCOMMAND) & MF_GRAYED, 0) << "the flic's menu";
}

TEST_F(OpenByContentTest, AListOfOneFileOrNoneHasNowhereToStep) {
    HeadlessProgram program(24, 64, 48);
    program.start();
    // Stepping through an empty list gives a result without text, so there is nothing to report.
    EXPECT_EQ(OpenListedFile(1).text, "");
    EXPECT_STREQ(app.fileTitle, "") << "an empty list opens nothing";
    SetFileList({bmpFile(files.file("only.bmp"))});
    EXPECT_TRUE(OpenListedFile(0).done());
    // The title is cleared by hand as a marker. Opening the file again would fill it in, so a
    // title that is still empty shows that neither step opened anything.
    app.fileTitle[0] = 0;
    OpenListedFile(1);
    OpenListedFile(-1);
    EXPECT_STREQ(app.fileTitle, "") << "the only file is not opened again";
}

}  // namespace
