// SPDX-License-Identifier: MIT
// The BMP menu in a real window on a private X server: corpus files opened by typing
// their names into the chooser show Pillow's picture stretched over the client area, Info's
// box tells their title, size and colours, and Make through the Save chooser writes a
// file that Pillow reads back as the same picture.
#include <gtest/gtest.h>

#include <fstream>

#include "picture_window.h"

namespace {

const guitest::PictureMenu kBmpMenu{"BMP", "bmp/g", kCmdBmpOpen, kCmdBmpMake, kCmdBmpInfo};

struct BmpFile {
    const char* name;
    int tableColors;  // the entries of its colour table, which Info reports
    int bitsWritten;  // by Make: the smallest depth whose table holds them
};

// 127x64 each: 151 colours used of a 252-entry table, and a 12-entry 4-bit table.
const BmpFile kFiles[] = {{"pal8.bmp", 252, 8}, {"pal4.bmp", 12, 4}};

class BmpXWindow : public guitest::PictureWindow, public ::testing::WithParamInterface<BmpFile> {
protected:
    void SetUp() override {
        PictureWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        openCorpusFile(kBmpMenu, GetParam().name);
    }
};

void PrintTo(const BmpFile& file, std::ostream* out) { *out << file.name; }

int bitsPerPixelOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[30] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    return in ? header[28] | header[29] << 8 : -1;
}

TEST_P(BmpXWindow, OpenShowsPillowsPictureInTheWindow) { EXPECT_TRUE(showsThePicture()); }

TEST_P(BmpXWindow, InfoBoxShowsTitleSizeAndTableColours) {
    const std::string size = std::to_string(picture_.width) + "x" + std::to_string(picture_.height) + " pixels\n";
    const std::string title = GetParam().name;
    EXPECT_TRUE(infoBoxShows(title + "\n" + size + std::to_string(GetParam().tableColors) + " colors",
                             title + "\n" + size + std::to_string(GetParam().tableColors + 1) + " colors"));
}

TEST_P(BmpXWindow, MakeWritesWhatPillowReadsAsThePicture) {
    auto saved = makeWithTheProposedName();
    ASSERT_TRUE(saved);
    // The title up to its first dot, with the default extension.
    const std::string title = GetParam().name;
    EXPECT_EQ(*saved, scratch_.file(title.substr(0, title.find('.')) + ".BMP"));
    pwtest::PillowPicture back = pwtest::pillowDecode({*saved}).front();
    ASSERT_TRUE(back.ok) << "Pillow cannot read " << *saved;
    EXPECT_TRUE(guitest::samePicture(back, picture_));
    EXPECT_EQ(bitsPerPixelOf(*saved), GetParam().bitsWritten);
    // What was saved is still what the window shows.
    EXPECT_TRUE(showsThePicture());
}

INSTANTIATE_TEST_SUITE_P(Corpus, BmpXWindow, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<BmpFile>& p) {
                             std::string name = p.param.name;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
