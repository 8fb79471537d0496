// SPDX-License-Identifier: MIT
// The PCX menu in a real window on a private X server: corpus files opened by typing
// their names into the chooser show Pillow's picture stretched over the client area, Info's
// box tells their title, size and colours, and Make through the Save chooser writes a
// 256-colour file that Pillow reads back as the same picture.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "picture_window.h"

namespace {

const guitest::PictureMenu kPcxMenu{"PCX", "pcx", kCmdPcxOpen, kCmdPcxMake, kCmdPcxInfo};

struct PcxFile {
    const char* name;
    int colors;  // that Info reports: 256 with a palette block, the header's 16 without
};

// Both of odd widths: 371x150 with 8 bits and a palette block, 447x144 with 1 bit.
const PcxFile kFiles[] = {{"odd_stride.pcx", 256}, {"pil184.pcx", 16}};

void PrintTo(const PcxFile& file, std::ostream* out) { *out << file.name; }

class PcxXWindow : public guitest::PictureWindow, public ::testing::WithParamInterface<PcxFile> {
protected:
    void SetUp() override {
        PictureWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        openCorpusFile(kPcxMenu, GetParam().name);
    }
};

// One plane of 8 bits, and the marked palette block of 769 bytes at the end.
bool hasEightBitsAndAPaletteBlock(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return data.size() > 128 + 769 && data[3] == 8 && data[65] == 1 && data[data.size() - 769] == 12;
}

TEST_P(PcxXWindow, InfoBoxShowsTitleSizeAndColours) {
    const std::string size = std::to_string(picture_.width) + "x" + std::to_string(picture_.height) + " pixels\n";
    const std::string title = GetParam().name;
    EXPECT_TRUE(infoBoxShows(title + "\n" + size + std::to_string(GetParam().colors) + " colors",
                             title + "\n" + size + std::to_string(GetParam().colors + 1) + " colors"));
}

// The picture opened shows in the window, and Make writes it in 256 colours.
TEST_P(PcxXWindow, OpenShowsPillowsPictureAndMakeWritesIt) {
    EXPECT_TRUE(showsThePicture()) << "as opened";
    auto saved = makeWithTheProposedName();
    ASSERT_TRUE(saved);
    const std::string title = GetParam().name;
    EXPECT_EQ(*saved, scratch_.file(title.substr(0, title.find('.')) + ".pcx"));
    pwtest::PillowPicture back = pwtest::pillowDecode({*saved}).front();
    ASSERT_TRUE(back.ok) << "Pillow cannot read " << *saved;
    EXPECT_TRUE(guitest::samePicture(back, picture_));
    EXPECT_TRUE(hasEightBitsAndAPaletteBlock(*saved)) << "Make writes 256 colours whatever was opened";
    EXPECT_TRUE(showsThePicture());
}

INSTANTIATE_TEST_SUITE_P(Corpus, PcxXWindow, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<PcxFile>& p) {
                             std::string name = p.param.name;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
