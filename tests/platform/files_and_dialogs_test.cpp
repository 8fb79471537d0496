// The file calls and the rules the file dialogs apply for every backend.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "support/headless_env.h"

namespace {

TEST(Files, ReadWriteSeekAndRefusals) {
    pwtest::TempFolder tmp;
    std::string path = tmp.file("data.bin");
    HFILE out = _lcreat(path.c_str(), 0);
    ASSERT_NE(out, HFILE_ERROR);
    EXPECT_EQ(_lwrite(out, "abcdefgh", 8), 8);
    _lclose(out);
    HFILE in = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(in, HFILE_ERROR);
    char buf[16] = {};
    EXPECT_EQ(_lread(in, buf, 3), 3);
    EXPECT_EQ(_llseek(in, 2, 1), 5);
    EXPECT_EQ(_lread(in, buf, 16), 3);
    EXPECT_EQ(std::string(buf, 3), "fgh");
    EXPECT_EQ(_lread(in, buf, 16), 0);
    EXPECT_EQ(_llseek(in, -4, 2), 4);
    EXPECT_EQ(_llseek(in, 1, 0), 1);
    _lclose(in);
    EXPECT_EQ(_lopen(tmp.file("missing").c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lopen(tmp.path().c_str(), OF_READ), HFILE_ERROR);  // a folder
    EXPECT_EQ(_lcreat(tmp.file("no/such/folder").c_str(), 0), HFILE_ERROR);
    EXPECT_EQ(_lread(HFILE_ERROR, buf, 1), -1);
}

class Dialogs : public ::testing::Test {
protected:
    Dialogs() : env(24) { env.bindKit(); }
    OPENFILENAME record(bool save) {
        OPENFILENAME d{};
        d.lpstrFile = file;
        d.nMaxFile = sizeof file;
        d.lpstrFileTitle = title;
        d.nMaxFileTitle = sizeof title;
        d.lpstrDefExt = "BMP";
        d.Flags = save ? (OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST) : 0;
        return d;
    }
    pwtest::Headless env;
    char file[4096] = {};
    char title[256] = {};
};

TEST_F(Dialogs, OpenGivesTheFullPathAndTheTitle) {
    std::string folder = env.folder.path().string();
    env.screen().answerDialog(folder + "/system/pic.bmp");
    OPENFILENAME d = record(false);
    ASSERT_TRUE(GetOpenFileName(&d));
    EXPECT_EQ(std::string(file), folder + "/system/pic.bmp");
    EXPECT_EQ(std::string(title), "pic.bmp");
    // A name typed without a folder is taken in the current one.
    env.screen().answerDialog("other.bmp");
    ASSERT_TRUE(GetOpenFileName(&d));
    EXPECT_EQ(std::string(file), folder + "/cwd/other.bmp");
}

TEST_F(Dialogs, CancelGivesZeroAndLeavesTheBuffers) {
    std::strcpy(file, "before");
    env.screen().cancelDialog();
    OPENFILENAME d = record(false);
    EXPECT_FALSE(GetOpenFileName(&d));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(file, "before");
}

TEST_F(Dialogs, SaveAddsTheDefaultExtensionOnlyToANameWithout) {
    struct Case {
        const char* typed;
        const char* title;
    };
    for (Case c : {Case{"PICTURE", "PICTURE.BMP"}, Case{"shot.png", "shot.png"}, Case{"a.b.c", "a.b.c"}}) {
        env.screen().answerDialog(c.typed);
        OPENFILENAME d = record(true);
        ASSERT_TRUE(GetSaveFileName(&d)) << c.typed;
        EXPECT_STREQ(title, c.title);
    }
}

TEST_F(Dialogs, SaveAsksBeforeOverwritingAndRequiresTheFolder) {
    std::ofstream("taken.BMP") << "x";
    // Refused overwrite: the dialog stays and the next answer is taken.
    env.screen().answerDialog("taken");
    env.screen().answerOverwrite(false);
    env.screen().answerDialog("free");
    OPENFILENAME d = record(true);
    ASSERT_TRUE(GetSaveFileName(&d));
    EXPECT_STREQ(title, "free.BMP");
    // A folder that does not exist is refused with a message, then the next answer counts.
    env.screen().answerDialog("nowhere/x.bmp");
    env.screen().cancelDialog();
    EXPECT_FALSE(GetSaveFileName(&d));
    ASSERT_EQ(env.screen().messageBoxes.size(), 1u);
}

TEST_F(Dialogs, ANameThatDoesNotFitIsRefusedNotCut) {
    env.screen().answerDialog(std::string(300, 'n') + ".bmp");
    OPENFILENAME d = record(false);
    std::strcpy(title, "kept");
    EXPECT_FALSE(GetOpenFileName(&d));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_STREQ(title, "kept");
}

}  // namespace
