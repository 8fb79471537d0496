// SPDX-License-Identifier: MIT
// Real PCX files, from the shared corpus and written by Pillow and ImageMagick, shown by
// the kit and compared with Pillow's own reading; and the kit's files read back by both.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "support/headless_env.h"
#include "support/pcx_fixtures.h"
#include "support/pcx_reference.h"

namespace {

namespace fs = std::filesystem;
using pwtest::RgbPicture;

class PcxRealInput : public ::testing::Test {
protected:
    void SetUp() override { env.bindKit(); }
    void TearDown() override { freeBuffer(); }
    void freeBuffer() {
        pwBufferClose();
        pwBufferFree(handle);
        handle = -1;
    }

    // Shows a file as the program does: a buffer of the image's size, the picture at
    // its corner, the palette loaded. Gives the status of pwShowPcx, or -1 when the
    // header is refused.
    int showAsTheProgramDoes(const std::string& path) {
        freeBuffer();
        PcxHeader header;
        if (pwPcxHeader(path.c_str(), &header) != 0) return -1;
        int16_t minx, maxx, miny, maxy;
        pwPcxExtents(&header, &minx, &maxx, &miny, &maxy);
        width = maxx - minx + 1;
        height = maxy - miny + 1;
        handle = pwBufferCreate(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
        pwBufferOpen(handle);
        pwMoveTo(0, 0);
        return pwShowPcx(path.c_str(), PW_AT_CURSOR);
    }
    RgbPicture shownColors() const {
        RgbPicture p;
        p.width = width;
        p.height = height;
        for (int y = 0; y < height; ++y)
            for (uint8_t index : pwtest::bufferRow(y, width)) p.pixels.push_back(pwtest::paletteColor(index));
        return p;
    }
    std::vector<uint8_t> shownIndices() const {
        std::vector<uint8_t> all;
        for (int y = 0; y < height; ++y) {
            auto row = pwtest::bufferRow(y, width);
            all.insert(all.end(), row.begin(), row.end());
        }
        return all;
    }

    pwtest::Headless env{8};
    int16_t handle = -1;
    int width = 0, height = 0;
};

// The same picture, except that a picture of more than 236 colours may have had its
// closest colours merged: then each of Pillow's colours shows as one colour that the
// picture has itself, and only as many colours as had to go are shown as another.
void expectSamePicture(const RgbPicture& kit, const RgbPicture& pillow, const std::string& name) {
    ASSERT_EQ(kit.width, pillow.width) << name;
    ASSERT_EQ(kit.height, pillow.height) << name;
    std::set<uint32_t> colors(pillow.pixels.begin(), pillow.pixels.end());
    std::map<uint32_t, uint32_t> shownAs;
    for (size_t i = 0; i < kit.pixels.size(); ++i) {
        const int x = static_cast<int>(i % kit.width), y = static_cast<int>(i / kit.width);
        auto [at, fresh] = shownAs.emplace(pillow.pixels[i], kit.pixels[i]);
        if (colors.size() <= 236) {
            ASSERT_EQ(kit.pixels[i], pillow.pixels[i]) << name << " pixel " << x << "," << y;
        } else if (!fresh) {
            ASSERT_EQ(kit.pixels[i], at->second) << name << " pixel " << x << "," << y;
        }
    }
    size_t moved = 0;
    for (auto [from, to] : shownAs) {
        EXPECT_TRUE(colors.count(to)) << name << ": shows a colour it does not have";
        moved += from != to;
    }
    if (colors.size() > 236) {
        EXPECT_LE(moved, colors.size() - 236) << name;
    }
}

// One-bit files: the kit shows the bits as entries 10 and 11 with the header's colours,
// or black and white where the header's first two colours are the same; Pillow shows
// them black and white whatever the header says. The bits must agree.
void expectSameBits(const std::vector<uint8_t>& kit, const std::vector<uint8_t>& pillowBits, const std::string& name) {
    ASSERT_EQ(kit.size(), pillowBits.size()) << name;
    for (size_t i = 0; i < kit.size(); ++i) ASSERT_EQ(kit[i], pillowBits[i] + 10) << name << " pixel " << i;
}

// Compares what the kit shows of a file with what Pillow decodes; false when Pillow
// does not decode it.
bool compareWithPillow(PcxRealInput& t, const std::string& path, int shownStatus,
                       const std::vector<uint8_t>& kitIndices, const RgbPicture& kitColors) {
    const std::string name = fs::path(path).filename().string();
    auto pillow = pwtest::pillowReadPcx(path);
    if (!pillow) return false;
    EXPECT_EQ(shownStatus, 0) << name;
    PcxHeader header;
    pwPcxHeader(path.c_str(), &header);
    const bool oneBit = header.bitsPerPixel == 1 && header.planes == 1;
    if (oneBit) {
        auto bits = pwtest::pillowPcxIndices(path);
        EXPECT_TRUE(bits.has_value()) << name;
        if (bits) expectSameBits(kitIndices, *bits, name);
        const ColorTriple& a = header.palette16[0];
        const ColorTriple& b = header.palette16[1];
        if (a.red == b.red && a.green == b.green && a.blue == b.blue) expectSamePicture(kitColors, *pillow, name);
    } else {
        expectSamePicture(kitColors, *pillow, name);
    }
    (void)t;
    return true;
}

TEST_F(PcxRealInput, CorpusFilesShowAsPillowReadsThemAndTheRestEndCleanly) {
    PW_NEED_CORPUS();
    PCX_NEED_PILLOW();
    const fs::path dir = fs::path(pwtest::corpusDir()) / "pcx";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no pcx folder in the corpus";
    int compared = 0, refused = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        SCOPED_TRACE(entry.path().filename().string());
        ColorTriple colors[256];
        const int16_t count = pwPcxPalette(path.c_str(), colors);
        const int status = showAsTheProgramDoes(path);
        if (status < 0) {
            EXPECT_EQ(count, -2);
            ++refused;
            continue;
        }
        EXPECT_TRUE(count == 16 || count == 256);
        if (entry.path().filename() == "p_4_planes.pcx") {
            // One pixel, planes 2 bytes apart with planes 0 and 1 set: colour 3, red.
            // Pillow (9.x) spaces the planes by the width, one byte, and reads colour 5.
            EXPECT_EQ(shownIndices(), std::vector<uint8_t>{13});
            EXPECT_EQ(shownColors().pixels, std::vector<uint32_t>{0xFF0000});
            ++compared;
            continue;
        }
        if (compareWithPillow(*this, path, status, shownIndices(), shownColors()))
            ++compared;
        else
            ++refused;  // Pillow refuses it too: the kit had only to end cleanly
    }
    EXPECT_GE(compared, 1);
    EXPECT_EQ(pwState.file, HFILE_ERROR);
    std::cout << "[ corpus   ] " << compared << " compared with Pillow, " << refused << " only ended cleanly\n";
}

TEST_F(PcxRealInput, TheFuzzerCrasherEndsCleanly) {
    PW_NEED_CORPUS();
    const std::string path = pwtest::corpusDir() + "/pcx/ossfuzz-4836216264589312.pcx";
    if (!fs::exists(path)) GTEST_SKIP() << "no crasher in the corpus";
    // One pixel of one bit in two planes, a line of 0 bytes, and a header that ends the file.
    EXPECT_EQ(showAsTheProgramDoes(path), 0);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(pwtest::bufferRow(0, 1)[0], 10);
    // Placed anywhere, with any flags, it still only ends.
    for (uint16_t flags : {0, 1, 2, 3, 8, 9, 10, 11}) EXPECT_GE(pwShowPcx(path.c_str(), flags), 0);
}

// Pillow's writer: palette pictures with their block, odd widths, grey, one bit.
const char* kPillowWrites = R"(
import sys
from PIL import Image
out = sys.argv[1]
def pattern(w, h, n):
    return [(x * 7 + y * 13 + (x * y) % 5) % n for y in range(h) for x in range(w)]
im = Image.new('P', (37, 11)); im.putdata(pattern(37, 11, 40))
im.putpalette([(i * 37 + k * 91) % 256 for i in range(256) for k in range(3)])
im.save(out + '/p40_odd.pcx')
im = Image.new('P', (64, 9)); im.putdata(pattern(64, 9, 256))
im.putpalette([(i * 5 + k * 100) % 256 for i in range(256) for k in range(3)])
im.save(out + '/p256.pcx')
im = Image.new('L', (33, 8)); im.putdata([(x * 8 + y * 31) % 256 for y in range(8) for x in range(33)])
im.save(out + '/grey_odd.pcx')
im = Image.new('1', (37, 5)); im.putdata([255 if (x + y) % 3 else 0 for y in range(5) for x in range(37)])
im.save(out + '/bits_odd.pcx')
im = Image.new('1', (16, 3)); im.putdata([255 if x % 2 else 0 for y in range(3) for x in range(16)])
im.save(out + '/bits_even.pcx')
)";

TEST_F(PcxRealInput, FilesThatPillowWritesShowAsPillowReadsThem) {
    PCX_NEED_PILLOW();
    const std::string dir = env.folder.path().string();
    ASSERT_TRUE(pwtest::runPython(kPillowWrites, {dir}));
    int compared = 0;
    for (const char* name : {"p40_odd.pcx", "p256.pcx", "grey_odd.pcx", "bits_odd.pcx", "bits_even.pcx"}) {
        const std::string path = dir + "/" + name;
        int status = showAsTheProgramDoes(path);
        ASSERT_GE(status, 0) << name;
        EXPECT_TRUE(compareWithPillow(*this, path, status, shownIndices(), shownColors())) << name;
        ++compared;
    }
    EXPECT_EQ(compared, 5);
}

TEST_F(PcxRealInput, SixteenColoursInFourPlanesShowAsPillowReadsThem) {
    PCX_NEED_PILLOW();
    // Neither Pillow nor ImageMagick writes this kind, so it is built here: 13 wide,
    // each plane 2 bytes, colour (x + 3y) % 16.
    const int w = 13, h = 5;
    pwtest::PcxFixture f(w, h, 1, 4, 3);
    std::vector<uint8_t> line;
    for (int y = 0; y < h; ++y) {
        for (int p = 0; p < 4; ++p) {
            uint8_t bytes[2] = {0, 0};
            for (int x = 0; x < w; ++x)
                if (((x + 3 * y) % 16 >> p) & 1) bytes[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            line.insert(line.end(), bytes, bytes + 2);
        }
    }
    f.lines(line);
    const std::string path = f.save(env.folder.file("planes.pcx"));
    const int status = showAsTheProgramDoes(path);
    EXPECT_TRUE(compareWithPillow(*this, path, status, shownIndices(), shownColors()));
    ColorTriple colors[256];
    EXPECT_EQ(pwPcxPalette(path.c_str(), colors), 16);
}

TEST_F(PcxRealInput, FilesThatImageMagickWritesShowAsPillowAndImageMagickReadThem) {
    PCX_NEED_PILLOW();
    PCX_NEED_MAGICK();
    // ImageMagick writes palette pictures with their block and bytesPerLine not rounded
    // to even; 200 colours and 256 colours, odd widths.
    const std::string dir = env.folder.path().string();
    const char* source = R"(
import sys
from PIL import Image
for name, n, w in (('m200', 200, 41), ('m256', 256, 37)):
    im = Image.new('P', (w, 9))
    im.putdata([(x * 11 + y * 41) % n for y in range(9) for x in range(w)])
    im.putpalette([(i * 3 + k * 85 + (i % 7) * 9) % 256 for i in range(256) for k in range(3)])
    im.save(sys.argv[1] + '/' + name + '.png')
)";
    ASSERT_TRUE(pwtest::runPython(source, {dir}));
    for (const char* name : {"m200", "m256"}) {
        const std::string png = dir + "/" + name + ".png", pcx = dir + "/" + name + ".pcx";
        ASSERT_TRUE(pwtest::runMagick({png, "-type", "palette", "PCX:" + pcx})) << name;
        PcxHeader header;
        ASSERT_EQ(pwPcxHeader(pcx.c_str(), &header), 0);
        ASSERT_EQ(header.bitsPerPixel, 8) << name;
        const int status = showAsTheProgramDoes(pcx);
        EXPECT_TRUE(compareWithPillow(*this, pcx, status, shownIndices(), shownColors())) << name;
        auto magick = pwtest::magickReadPcx(pcx);
        ASSERT_TRUE(magick.has_value()) << name;
        expectSamePicture(shownColors(), *magick, name);
    }
}

// A buffer whose pixels use every index, with the default palette.
void drawEveryIndex(int w, int h) {
    for (int y = 0; y < h; ++y) {
        uint8_t* row = pwState.bits + static_cast<size_t>(pwState.maxY - y) * pwState.stride;
        for (int x = 0; x < w; ++x) row[x] = static_cast<uint8_t>((x * 3 + y * 17 + (x / 5) * (y % 3)) % 256);
        // Long runs too, so that runs of 63 and the carry through the writer are used.
        for (int x = w / 2; x < w; ++x) row[x] = static_cast<uint8_t>(y * 50);
    }
}

TEST_F(PcxRealInput, MadeFilesReadBackInPillowAndImageMagickAsThePicture) {
    PCX_NEED_PILLOW();
    for (auto [w, h] : {std::pair{37, 7}, std::pair{200, 30}, std::pair{1, 1}}) {
        freeBuffer();
        handle = pwBufferCreate(static_cast<uint16_t>(w), static_cast<uint16_t>(h));
        pwBufferOpen(handle);
        width = w;
        height = h;
        drawEveryIndex(w, h);
        const std::string path = env.folder.file("made" + std::to_string(w) + ".pcx");
        ASSERT_EQ(pwMakePcx(0, static_cast<int16_t>(w - 1), 0, static_cast<int16_t>(h - 1), path.c_str()), 0);
        const RgbPicture expected = shownColors();
        auto pillow = pwtest::pillowReadPcx(path);
        ASSERT_TRUE(pillow.has_value()) << w;
        EXPECT_EQ(pillow->pixels, expected.pixels) << "Pillow, width " << w;
        auto indices = pwtest::pillowPcxIndices(path);
        ASSERT_TRUE(indices.has_value());
        EXPECT_EQ(*indices, shownIndices()) << "Pillow's indices, width " << w;
        if (pwtest::magickMissing().empty()) {
            auto magick = pwtest::magickReadPcx(path);
            ASSERT_TRUE(magick.has_value()) << w;
            EXPECT_EQ(magick->pixels, expected.pixels) << "ImageMagick, width " << w;
        } else {
            std::cout << "[ skipped  ] ImageMagick: " << pwtest::magickMissing() << "\n";
        }
    }
}

}  // namespace
