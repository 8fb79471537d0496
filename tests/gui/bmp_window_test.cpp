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

TEST_P(BmpXWindow, InfoBoxShowsTitleSizeAndTableColours) {
    const std::string size = std::to_string(picture_.width) + "x" + std::to_string(picture_.height) + " pixels\n";
    const std::string title = GetParam().name;
    EXPECT_TRUE(infoBoxShows(title + "\n" + size + std::to_string(GetParam().tableColors) + " colors",
                             title + "\n" + size + std::to_string(GetParam().tableColors + 1) + " colors"));
}

// The picture opened shows in the window, and Make writes it.
TEST_P(BmpXWindow, OpenShowsPillowsPictureAndMakeWritesIt) {
    EXPECT_TRUE(showsThePicture()) << "as opened";
    auto saved = makeWithTheProposedName();
    ASSERT_TRUE(saved);
    // The title up to its first dot, with the default extension in lower case.
    const std::string title = GetParam().name;
    EXPECT_EQ(*saved, scratch_.file(title.substr(0, title.find('.')) + ".bmp"));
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

namespace {

// pal8.bmp made a PNG and a GIF by Pillow: each opens through the BMP menu's Open and
// shows Pillow's picture, and Make with a name ending in .png writes a PNG of it.
class PngAndGifXWindow : public guitest::PictureWindow, public ::testing::WithParamInterface<const char*> {};

std::string signatureOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[6] = {};
    in.read(head, sizeof head);
    return std::string(head, static_cast<size_t>(in.gcount()));
}

TEST_P(PngAndGifXWindow, OpensThroughTheBmpMenuAndMakeWithPngWritesAPng) {
    PW_NEED_CORPUS();
    PW_NEED_PILLOW();
    const std::string source = pwtest::corpusDir() + "/bmp/g/pal8.bmp";
    const std::string name = std::string("pal8.") + GetParam();
    const std::string converted = scratch_.file(name);
    ASSERT_EQ(guitest::shell("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                             "Image.open(sys.argv[1]).save(sys.argv[2])\" '" + source + "' '" + converted +
                             "' && echo made"),
              "made\n");
    openFile(kBmpMenu, scratch_.path(), name);
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_TRUE(showsThePicture());
    auto saved = makeAs("made3.png");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, scratch_.file("made3.png"));
    EXPECT_EQ(signatureOf(*saved), "\x89PNG\r\n") << "a PNG under the PNG name";
    pwtest::PillowPicture back = pwtest::pillowDecode({*saved}).front();
    ASSERT_TRUE(back.ok) << "Pillow cannot read " << *saved;
    EXPECT_TRUE(guitest::samePicture(back, picture_));
}

INSTANTIATE_TEST_SUITE_P(Formats, PngAndGifXWindow, ::testing::Values("png", "gif"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
