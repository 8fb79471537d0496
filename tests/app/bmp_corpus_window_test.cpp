// SPDX-License-Identifier: MIT
// Every uncompressed 1, 4 and 8-bit BMP file of the shared corpus, opened through the
// BMP menu into a client area of its own size, shows Pillow's picture pixel for pixel.
#include <gtest/gtest.h>

#include "support/bmp_pillow.h"
#include "support/program_env.h"
#include "support/test_names.h"

namespace {

// Paths below the corpus's bmp folder. The test uses one index for this list, the full paths and
// the decoded pictures, so a new file needs no more than its name here.
const char* const kShownFiles[] = {
    "g/pal1.bmp",        "g/pal1bg.bmp",      "g/pal1wb.bmp",     "g/pal4.bmp",      "g/pal8-0.bmp",
    "g/pal8.bmp",        "g/pal8nonsquare.bmp", "g/pal8os2.bmp",  "g/pal8v4.bmp",    "g/pal8v5.bmp",
    "g/pal8w124.bmp",    "g/pal8w125.bmp",    "g/pal8w126.bmp",   "q/pal1p1.bmp",    "q/pal8offs.bmp",
    "q/pal8os2sp.bmp",   "q/pal8os2v2.bmp",
};

// The parameter is the display depth in bits.
class BmpCorpusWindow : public ::testing::TestWithParam<int> {};

// Pillow decodes the whole list in one call, and then each file gets a program of its own. A
// failed ASSERT ends the test, so the files after it are not tried at that depth.
TEST_P(BmpCorpusWindow, ShowsPillowsPicture) {
    PW_NEED_CORPUS();
    PW_NEED_PILLOW();
    std::vector<std::string> paths;
    for (const char* name : kShownFiles) paths.push_back(pwtest::corpusDir() + "/bmp/" + name);
    std::vector<pwtest::PillowPicture> pillow = pwtest::pillowDecode(paths);
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(kShownFiles[i]);
        // Relies on pillowDecode giving one picture per path, in the same order.
        const pwtest::PillowPicture& p = pillow[i];
        ASSERT_TRUE(p.ok);
        // The client area has the picture's size, so window and picture coordinates agree.
        pwtest::Program program(GetParam(), false, p.width, p.height);
        program.screen().answerDialog(paths[i]);
        program.command(kCmdBmpOpen);
        EXPECT_TRUE(program.screen().messageBoxes.empty()) << program.lastMessage().text;
        // The sizes are settled before the pixel loops, which take their bounds from Pillow's
        // picture.
        ASSERT_EQ(app.imageWidth, p.width);
        ASSERT_EQ(app.imageHeight, p.height);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) ASSERT_EQ(program.shown(x, y), p.at(x, y)) << "at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpCorpusWindow, ::testing::Values(8, 24), pwtest::depthName);

}  // namespace
