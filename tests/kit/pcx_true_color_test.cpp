// SPDX-License-Identifier: MIT
// 24-bit PCX files (three planes of 8 bits): shown as Pillow reads them where they have
// few colours, fitted closely where they have many, placed and clipped as the other
// depths, and told by Info as true colour.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "support/bmp_fixture.h"
#include "support/headless_env.h"
#include "support/pcx_fixtures.h"
#include "support/pcx_reference.h"

namespace {

using pwtest::PcxFixture;

// Pillow writes RGB pictures as PCX of three planes: one of 200 colours, 37 x 21 (an
// odd width, so each plane's line has a pad byte), and a smooth one of 64 x 48 with
// 3072 colours.
constexpr const char* kMakeRgbPcx = R"(
import sys
from PIL import Image
folder = sys.argv[1]
few = Image.new('RGB', (37, 21))
colors = [((c * 53) % 256, (c * 97) % 256, (c * 29) % 256) for c in range(200)]
few.putdata([colors[(x * 7 + y * 3) % 200] for y in range(21) for x in range(37)])
few.save(folder + '/few.pcx')
many = Image.new('RGB', (64, 48))
many.putdata([(x * 4, y * 5, (x + y) * 2) for y in range(48) for x in range(64)])
many.save(folder + '/many.pcx')
)";

class PcxTrueColor : public ::testing::Test {
protected:
    void SetUp() override { env.bindKit(); }
    void TearDown() override {
        pwBufferClose();
        pwBufferFree(0);
    }
    std::vector<uint32_t> show(const std::string& path, int w, int h, uint16_t flags = PW_AT_CURSOR) {
        EXPECT_EQ(pwBufferOpen(pwBufferCreate(uint16_t(w), uint16_t(h))), 0);
        pwBufferColors();
        std::fill(pwState.bits, pwState.bits + pwState.pixelCount, 0xEE);
        EXPECT_EQ(pwShowPcx(path.c_str(), flags), PW_OK);
        std::vector<uint32_t> shown;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) shown.push_back(pwtest::bufferColor(x, y));
        return shown;
    }
    pwtest::Headless env{8};
};

double psnr(const std::vector<uint32_t>& a, const pwtest::RgbPicture& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {16, 8, 0}) {
            const double d = double((a[i] >> shift) & 255) - double((b.pixels[i] >> shift) & 255);
            sum += d * d;
        }
    return sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * 3.0 * double(a.size()) / sum);
}

TEST_F(PcxTrueColor, PillowsFilesShowItsPictureExactlyOrCloselyFitted) {
    PCX_NEED_PILLOW();
    ASSERT_TRUE(pwtest::runPython(kMakeRgbPcx, {env.folder.path().string()}));
    const std::string few = env.folder.file("few.pcx"), many = env.folder.file("many.pcx");
    const std::optional<pwtest::RgbPicture> fewRead = pwtest::pillowReadPcx(few), manyRead = pwtest::pillowReadPcx(many);
    ASSERT_TRUE(fewRead && manyRead);
    // Up to 236 colours, any quantizer keeps each exactly.
    const std::vector<uint32_t> fewShown = show(few, 37, 21);
    EXPECT_TRUE(fewShown == fewRead->pixels);
    TearDown();
    // 28 dB: what Pillow's own median cut reaches on photos; a 6x6x6 cube stays near 25.
    const std::vector<uint32_t> manyShown = show(many, 64, 48);
    EXPECT_GE(psnr(manyShown, *manyRead), 28.0);
    EXPECT_LE(std::set<uint32_t>(manyShown.begin(), manyShown.end()).size(), 236u);
    PcxHeader header;
    ASSERT_EQ(pwPcxHeader(many.c_str(), &header), PW_OK);
    EXPECT_EQ(pwPcxTrueColors(&header), 16777216);
}

// A 3 x 2 picture, each plane's line padded to 4 bytes, shown with its top-left corner
// one column and one row outside the buffer: only what lands inside is drawn. A plane's
// line shorter than the width leaves the columns past it black.
TEST_F(PcxTrueColor, PlanesInterleaveAndOnlyThePartInsideTheBufferIsDrawn) {
    PcxFixture f(3, 2, 8, 3);
    f.header.bytesPerLine = 4;
    f.lines({0xFF, 0x00, 0x12, 0, /* green */ 0x00, 0xFF, 0x34, 0, /* blue */ 0x00, 0x00, 0x56, 0});
    f.lines({0x01, 0x02, 0x03, 0, /* green */ 0x04, 0x05, 0x06, 0, /* blue */ 0x07, 0x08, 0x09, 0});
    const std::string path = f.save(env.folder.file("rgb.pcx"));
    std::vector<uint32_t> shown = show(path, 4, 2);
    EXPECT_EQ(shown, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x123456, shown[3], 0x010407, 0x020508, 0x030609,
                                            shown[7]}));
    EXPECT_EQ(pwtest::bufferPixel(3, 0), 0xEE);
    TearDown();
    pwMoveTo(-1, -1);
    shown = show(path, 4, 2);
    EXPECT_EQ(shown[0], 0x020508u);
    EXPECT_EQ(shown[1], 0x030609u);
    EXPECT_EQ(pwtest::bufferPixel(2, 0), 0xEE);
    EXPECT_EQ(pwtest::bufferPixel(0, 1), 0xEE);
    TearDown();
    pwMoveTo(0, 0);
    PcxFixture narrow(3, 1, 8, 3);
    narrow.header.bytesPerLine = 2;
    narrow.lines({0x11, 0x22, /* green */ 0x33, 0x44, /* blue */ 0x55, 0x66});
    shown = show(narrow.save(env.folder.file("narrow.pcx")), 3, 1);
    EXPECT_EQ(shown, (std::vector<uint32_t>{0x113355, 0x224466, 0x000000}));
}

}  // namespace
