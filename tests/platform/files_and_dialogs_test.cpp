// SPDX-License-Identifier: MIT
// The file calls and the rules the file dialogs apply for every backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>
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

// Reads and seeks of every kind across the 64 KiB blocks read ahead underneath give the
// bytes and positions of the file itself.
TEST(Files, PositionsHoldAcrossTheBlocksReadAhead) {
    pwtest::TempFolder tmp;
    std::string path = tmp.file("big.bin");
    std::vector<uint8_t> bytes(200000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    HFILE f = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    std::vector<uint8_t> got(70000);
    size_t at = 0;
    auto expectRead = [&](UINT n) {
        int32_t r = _lread(f, got.data(), n);
        size_t want = std::min<size_t>(n, bytes.size() - at);
        ASSERT_EQ(r, static_cast<int32_t>(want));
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + r, bytes.begin() + static_cast<ptrdiff_t>(at))) << at;
        at += want;
    };
    expectRead(4096);
    expectRead(65000);  // across the first block's end
    EXPECT_EQ(_llseek(f, -5000, 1), static_cast<LONG>(at - 5000));
    at -= 5000;
    expectRead(10);
    EXPECT_EQ(_llseek(f, 100000, 1), static_cast<LONG>(at + 100000));  // past what was read ahead
    at += 100000;
    expectRead(4096);
    EXPECT_EQ(_llseek(f, -769, 2), static_cast<LONG>(bytes.size() - 769));
    at = bytes.size() - 769;
    expectRead(4096);  // short: only 769 are left
    EXPECT_EQ(_lread(f, got.data(), 1), 0);
    // From the end of the file back into the last block read.
    EXPECT_EQ(_llseek(f, static_cast<LONG>(bytes.size() - 300), 0), static_cast<LONG>(bytes.size() - 300));
    at = bytes.size() - 300;
    expectRead(200);
    EXPECT_EQ(_llseek(f, 128, 0), 128);
    at = 128;
    expectRead(64);
    // Back inside the block in hand, from the start and from here, and to its very end.
    EXPECT_EQ(_llseek(f, 10, 0), 10);
    at = 10;
    expectRead(100);
    EXPECT_EQ(_llseek(f, -50, 1), 60);
    at = 60;
    expectRead(3);
    EXPECT_EQ(_llseek(f, 65536, 0), 65536);
    at = 65536;
    expectRead(10);
    // Before the start of the file: refused, and the place is kept.
    EXPECT_EQ(_llseek(f, -100000, 1), -1);
    expectRead(5);
    EXPECT_EQ(_llseek(f, 0, 1), static_cast<LONG>(at));
    _lclose(f);
}

TEST(Files, AWriteTheDiskRefusesIsReportedNotLost) {
    pwtest::TempFolder tmp;
    HFILE f = _lcreat(tmp.file("out.bin").c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    std::vector<uint8_t> block(4096, 0xAB);
    // Written behind: the calls take the bytes; the flush tells whether the disk did.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(_lwrite(f, block.data(), 4096), 4096);
    EXPECT_EQ(_llseek(f, 0, 1), 3 * 4096);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(std::filesystem::file_size(tmp.file("out.bin")), 3u * 4096u);
    // A handle on a file opened read-only cannot write: the flush fails and says so.
    HFILE r = _lopen(tmp.file("out.bin").c_str(), OF_READ);
    EXPECT_EQ(_lwrite(r, block.data(), 4096), 4096);
    EXPECT_EQ(_lclose(r), HFILE_ERROR);
    EXPECT_EQ(std::filesystem::file_size(tmp.file("out.bin")), 3u * 4096u);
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
