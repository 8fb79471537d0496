// SPDX-License-Identifier: MIT
// The Open and Save dialogs as the three menus use them: what they are asked, what
// they propose, and what they change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/program_env.h"

namespace {

// These tests call ChooseOpenFile and ChooseSaveFile directly, with the dialog's answer queued
// beforehand, and then compare the request the screen recorded and the names left in app.
class Dialogs : public ::testing::Test {
protected:
    std::string file(const std::string& name) {
        std::string path = program.env.folder.file("cwd/" + name);
        // The content is no picture, which does not matter here, as only names and paths are
        // checked. The file does have to exist for the question about overwriting to come up.
        std::ofstream(path) << "x";
        return path;
    }
    int chooseOpen(const std::string& answer, LPCSTR description = "BMP files (*.BMP)", LPCSTR pattern = "*.BMP") {
        program.screen().answerDialog(answer);
        return ChooseOpenFile(description, pattern);
    }
    // At least one dialog must have been shown before this is called, a cancelled one included.
    const platform::FileDialogRequest& lastRequest() { return program.screen().dialogsShown.back(); }
    pwtest::Program program;
};

TEST_F(Dialogs, OpenOffersOneFilterAndTakesPathAndTitle) {
    std::string path = file("PICTURE.BMP");
    ASSERT_EQ(chooseOpen(path), 1);
    EXPECT_FALSE(lastRequest().save);
    EXPECT_EQ(lastRequest().description, "BMP files (*.BMP)");
    EXPECT_EQ(lastRequest().pattern, "*.BMP");
    EXPECT_EQ(lastRequest().defaultExtension, "BMP");
    EXPECT_EQ(lastRequest().proposedName, "");
    EXPECT_EQ(std::string(app.filePath), path);
    EXPECT_EQ(std::string(app.fileTitle), "PICTURE.BMP");
    EXPECT_EQ(std::string(app.dialogTitle), "PICTURE.BMP");

    ASSERT_EQ(chooseOpen(file("a.fli"), "flic files (*.FLI,*.FLC)", "*.FLI;*.FLC"), 1);
    EXPECT_EQ(lastRequest().pattern, "*.FLI;*.FLC");
    // Of several patterns the first gives the default extension: *.FLI;*.FLC gives FLI.
    EXPECT_EQ(lastRequest().defaultExtension, "FLI");
}

TEST_F(Dialogs, SaveProposesTheTitleUpToItsFirstDotWithTheExtensionInLowerCase) {
    struct Case {
        const char* title;
        const char* extension;
        const char* proposed;
    } cases[] = {{"PICTURE.BMP", "BMP", "PICTURE.bmp"}, {"A.B.C", "pcx", "A.pcx"}, {"picture.bmp", "png", "picture.png"}};
    for (const Case& c : cases) {
        std::string opened = file(c.title);
        ASSERT_EQ(chooseOpen(opened), 1);
        // Cancelling lets the request be examined while the path stays that of the file just
        // opened, so one case does not disturb the next.
        program.screen().cancelDialog();
        EXPECT_EQ(ChooseSaveFile(c.extension), -1);
        EXPECT_TRUE(lastRequest().save);
        EXPECT_EQ(lastRequest().proposedName, c.proposed) << c.title;
        EXPECT_EQ(lastRequest().defaultExtension, c.extension);
        EXPECT_EQ(std::string(app.filePath), opened) << "a cancelled Save changes nothing";
    }
}

// Saving over PICTURE.BMP asks first; the saved name becomes the current path while
// the Open title stays what Info shows.
TEST_F(Dialogs, SaveAsksBeforeOverwritingAndTakesThePath) {
    std::string picture = file("PICTURE.BMP");
    ASSERT_EQ(chooseOpen(picture), 1);
    // A second file is opened so that the Open title, OTHER.BMP, differs from both names saved
    // later.
    std::string other = file("OTHER.BMP");
    ASSERT_EQ(chooseOpen(other), 1);
    // This file is not created, so saving under its name raises no question. The dialog gets only
    // NEW and must complete it with the folder and the extension.
    std::string saved = program.env.folder.file("cwd/NEW.BMP");

    program.screen().answerDialog("PICTURE");  // the default extension makes PICTURE.BMP
    program.screen().answerOverwrite(false);   // no: the dialog asks again
    program.screen().answerDialog("NEW");
    // One call uses up both names and the refusal between them, and returns only once a name is
    // accepted.
    ASSERT_EQ(ChooseSaveFile("BMP"), 1);
    EXPECT_EQ(std::string(app.filePath), saved);
    EXPECT_EQ(std::string(app.dialogTitle), "NEW.BMP");
    EXPECT_EQ(std::string(app.fileTitle), "OTHER.BMP");

    program.screen().answerDialog("PICTURE");
    program.screen().answerOverwrite(true);
    ASSERT_EQ(ChooseSaveFile("BMP"), 1);
    EXPECT_EQ(std::string(app.filePath), picture);
}

TEST_F(Dialogs, CancelledOpenKeepsPathAndTitle) {
    std::string path = file("KEEP.BMP");
    ASSERT_EQ(chooseOpen(path), 1);
    program.screen().cancelDialog();
    // Another filter than the first is used, so a cancelled dialog for a different kind of file
    // must leave the names alone too.
    EXPECT_EQ(ChooseOpenFile("PCX files (*.PCX)", "*.PCX"), -1);
    EXPECT_EQ(std::string(app.filePath), path);
    EXPECT_EQ(std::string(app.fileTitle), "KEEP.BMP");
    EXPECT_TRUE(program.screen().messageBoxes.empty());
}

// A name longer than a Linux path is refused with a message, never cut.
TEST_F(Dialogs, ANameTooLongIsRefusedAndSaid) {
    std::string path = file("KEEP.BMP");
    ASSERT_EQ(chooseOpen(path), 1);
    // The slash and the extension bring this to kPathSize + 15 characters. KEEP.BMP was opened
    // before it, so a shortened copy in either name would show.
    std::string tooLong = "/" + std::string(kPathSize + 10, 'n') + ".BMP";
    EXPECT_EQ(chooseOpen(tooLong), -1);
    ASSERT_EQ(program.screen().messageBoxes.size(), 1u);
    // The type also holds the buttons, so the mask looks at the stop icon alone.
    EXPECT_EQ(program.screen().messageBoxes.back().type & MB_ICONSTOP, MB_ICONSTOP);
    EXPECT_EQ(std::string(app.filePath), path);
    EXPECT_EQ(std::string(app.fileTitle), "KEEP.BMP");
}

}  // namespace
