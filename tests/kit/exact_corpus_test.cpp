// SPDX-License-Identifier: MIT
// Every corpus BMP and PCX that the kit opens, shown with its own indices, written
// exactly as BMP, PCX and PNG: Pillow reads each file as it reads the input, pixel for
// pixel in RGB; where Pillow cannot read the input, as the kit's picture in the file's
// own colours.
#include <gtest/gtest.h>

#include <string>

#include "support/bmp_pillow.h"
#include "support/exact_picture.h"
#include "support/headless_env.h"
#include "support/test_names.h"

namespace {

struct CorpusPicture {
    const char* name;  // under the corpus folder
    uint16_t first, count;  // of the table the display keeps
    bool pillowAgrees = true;
};

// Tables of the corpus: 252 colours where the header says so, 256 where it leaves the
// count out; 8-bit PCX with a palette block (odd_stride) and without one (01r_00, whose
// pixels are grey levels); 1, 2 and 4-plane PCX from entry 10 on.
const CorpusPicture kPictures[] = {
    {"bmp/g/pal1.bmp", 10, 2},          {"bmp/g/pal1bg.bmp", 10, 2},        {"bmp/g/pal1wb.bmp", 10, 2},
    {"bmp/g/pal4.bmp", 10, 12},         {"bmp/g/pal8-0.bmp", 0, 256},       {"bmp/g/pal8.bmp", 0, 252},
    {"bmp/g/pal8nonsquare.bmp", 0, 252}, {"bmp/g/pal8os2.bmp", 0, 256},     {"bmp/g/pal8v4.bmp", 0, 252},
    {"bmp/g/pal8v5.bmp", 0, 252},       {"bmp/g/pal8w124.bmp", 0, 252},     {"bmp/g/pal8w125.bmp", 0, 252},
    {"bmp/g/pal8w126.bmp", 0, 252},     {"bmp/q/pal1p1.bmp", 10, 1},        {"bmp/q/pal8offs.bmp", 0, 256},
    {"bmp/q/pal8os2sp.bmp", 0, 252},    {"bmp/q/pal8os2v2-16.bmp", 0, 256}, {"bmp/q/pal8os2v2.bmp", 0, 252},
    {"bmp/q/pal8oversizepal.bmp", 0, 256},
    {"pcx/01r_00.pcx", 0, 256},         {"pcx/odd_stride.pcx", 0, 256},     {"pcx/ossfuzz-4836216264589312.pcx", 10, 4},
    // Its planes lie 2 bytes apart; Pillow (9.x) spaces them by the width, one byte, and
    // reads another colour than the file holds.
    {"pcx/p_4_planes.pcx", 10, 16, false}, {"pcx/pil184.pcx", 10, 2},
};

class ExactCorpus : public ::testing::TestWithParam<CorpusPicture> {
protected:
    void SetUp() override { env.bindKit(); }
    void TearDown() override {
        pwBufferClose();
        pwBufferFree(handle);
    }
    bool isPcx() const { return std::string(GetParam().name).rfind("pcx/", 0) == 0; }

    // Shows the file as the program sizes and places it, with its own indices.
    int16_t show(const std::string& path) {
        int16_t w = 0, h = 0;
        if (isPcx()) {
            PcxHeader header;
            int16_t minx, maxx, miny, maxy;
            EXPECT_EQ(pwPcxHeader(path.c_str(), &header), PW_OK);
            pwPcxExtents(&header, &minx, &maxx, &miny, &maxy);
            w = int16_t(maxx - minx + 1);
            h = int16_t(maxy - miny + 1);
        } else {
            uint8_t header[kPwBmpHeaderSize];
            EXPECT_EQ(pwBmpHeader(path.c_str(), header), PW_OK);
            pwBmpSize(header, &w, &h);
        }
        width = w;
        height = h;
        handle = pwBufferCreate(uint16_t(w), uint16_t(h));
        EXPECT_EQ(pwBufferOpen(handle), PW_OK);
        pwMoveTo(0, 0);
        return isPcx() ? pwShowPcx(path.c_str(), PW_NO_REDUCTION | PW_AT_CURSOR) : pwShowBmp(path.c_str(), PW_NO_REDUCTION);
    }

    pwtest::Headless env;
    int16_t handle = -1;
    int width = 0, height = 0;
};

TEST_P(ExactCorpus, FilesWrittenExactlyReadAsPillowReadsTheInput) {
    PW_NEED_CORPUS();
    PW_NEED_PILLOW();
    const CorpusPicture& c = GetParam();
    const std::string input = pwtest::corpusDir() + "/" + c.name;
    ASSERT_EQ(show(input), PW_OK);
    PwColorTable table;
    ASSERT_EQ(pwShownColors(&table), PW_OK);
    EXPECT_EQ(table.first, c.first);
    EXPECT_EQ(table.count, c.count);
    const std::vector<uint32_t> kit = pwtest::tableColors(width, height, table);

    const int16_t right = int16_t(width - 1), bottom = int16_t(height - 1);
    const std::string bmp = env.folder.file("out.bmp"), pcx = env.folder.file("out.pcx"), png = env.folder.file("out.png");
    ASSERT_EQ(pwMakeBmpExact(0, right, 0, bottom, &table, bmp.c_str()), PW_OK);
    ASSERT_EQ(pwMakePcxExact(0, right, 0, bottom, &table, pcx.c_str()), PW_OK);
    ASSERT_EQ(pwMakePng(0, right, 0, bottom, &table, png.c_str()), PW_OK);

    const std::vector<pwtest::PillowPicture> read = pwtest::pillowDecode({input, bmp, pcx, png});
    std::vector<uint32_t> expected = kit;
    if (read[0].ok && c.pillowAgrees) {
        ASSERT_EQ(read[0].width, width);
        ASSERT_EQ(read[0].height, height);
        expected = pwtest::pillowColors(read[0]);
        EXPECT_EQ(kit, expected) << "the kit's picture in its own colours is not Pillow's";
    }
    for (size_t k = 1; k < read.size(); ++k) {
        const std::string written = k == 1 ? "BMP" : k == 2 ? "PCX" : "PNG";
        ASSERT_TRUE(read[k].ok) << "Pillow cannot read the " << written;
        ASSERT_EQ(read[k].width, width) << written;
        ASSERT_EQ(read[k].height, height) << written;
        const std::vector<uint32_t> got = pwtest::pillowColors(read[k]);
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << written << " pixel " << i % size_t(width) << "," << i / size_t(width);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ExactCorpus, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<CorpusPicture>& p) { return pwtest::wordsAsName(p.param.name); });

}  // namespace
