// SPDX-License-Identifier: MIT
// Every BMP file of the shared corpus: the ones this kit shows show the picture that
// Pillow decodes (true colour fitted into the palette) and are written back as a file
// that Pillow reads as the same picture; every other one is refused with its code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "support/bmp_fixture.h"
#include "support/bmp_pillow.h"
#include "support/headless_env.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kShown = 0, kUnsupported = 3;

// What pwShowBmp gives for each file, by folder and name. Every kind that paint
// programs and cameras write shows; what stays refused is not a picture this kit can
// draw, for the reason given beside it.
const std::map<std::string, int16_t> kExpected = {
    {"g/pal1.bmp", kShown}, {"g/pal1bg.bmp", kShown}, {"g/pal1wb.bmp", kShown}, {"g/pal4.bmp", kShown},
    {"g/pal4rle.bmp", kShown}, {"g/pal8-0.bmp", kShown}, {"g/pal8.bmp", kShown},
    {"g/pal8nonsquare.bmp", kShown}, {"g/pal8os2.bmp", kShown}, {"g/pal8rle.bmp", kShown},
    {"g/pal8topdown.bmp", kShown}, {"g/pal8v4.bmp", kShown}, {"g/pal8v5.bmp", kShown},
    {"g/pal8w124.bmp", kShown}, {"g/pal8w125.bmp", kShown}, {"g/pal8w126.bmp", kShown},
    {"g/rgb16-565.bmp", kShown}, {"g/rgb16-565pal.bmp", kShown}, {"g/rgb16.bmp", kShown},
    {"g/rgb24.bmp", kShown}, {"g/rgb24pal.bmp", kShown}, {"g/rgb32.bmp", kShown},
    {"g/rgb32bf.bmp", kShown},
    {"q/pal1p1.bmp", kShown}, {"q/pal4rletrns.bmp", kShown},
    {"q/pal8offs.bmp", kShown}, {"q/pal8os2sp.bmp", kShown}, {"q/pal8os2v2-16.bmp", kShown},
    {"q/pal8os2v2.bmp", kShown}, {"q/pal8oversizepal.bmp", kShown}, {"q/pal8rletrns.bmp", kShown},
    {"q/rgb16-231.bmp", kShown}, {"q/rgb24largepal.bmp", kShown},
    {"q/rgb24lprof.bmp", kShown}, {"q/rgb24prof.bmp", kShown},
    {"q/rgb32-111110.bmp", kShown}, {"q/rgb32bf-xbgr.bmp", kShown},
    {"q/rgb32fakealpha.bmp", kShown}, {"q/rgb32h52.bmp", kShown},
    {"q/rgba16-4444.bmp", kShown}, {"q/rgba32.bmp", kShown}, {"q/rgba32abf.bmp", kShown},
    {"q/rgba32h56.bmp", kShown},
    // 2 bits a pixel belong to the handheld systems' form of the format, which no desktop
    // program writes; and a BMP that wraps a JPEG or PNG stream is a printer's transfer
    // form, never a picture file (Pillow refuses all three too).
    {"q/pal2.bmp", kUnsupported}, {"q/rgb24jpeg.bmp", kUnsupported}, {"q/rgb24png.bmp", kUnsupported},
    // Broken files: a depth of 30000 (low byte 48), a negative width and a size of
    // 3 million by 2 million pixels (negative in their low 16 bits) are refused; the rest decode, a truncated one partly.
    {"b/badbitcount.bmp", kUnsupported}, {"b/badbitssize.bmp", kShown}, {"b/baddens1.bmp", kShown},
    {"b/baddens2.bmp", kShown}, {"b/badfilesize.bmp", kShown}, {"b/badheadersize.bmp", kShown},
    {"b/badpalettesize.bmp", kShown}, {"b/badplanes.bmp", kShown}, {"b/badrle.bmp", kShown},
    {"b/badwidth.bmp", kUnsupported}, {"b/pal8badindex.bmp", kShown}, {"b/reallybig.bmp", kUnsupported},
    {"b/rletopdown.bmp", kShown}, {"b/shortfile.bmp", kShown},
    {"misc/hopper.bmp", kShown}, {"misc/hopper_emboss.bmp", kShown},
    {"misc/hopper_rle8.bmp", kShown}, {"misc/hopper_rle8_row_overflow.bmp", kShown},
    // Its width of 3158064 is past any 16-bit size: refused, not shown 12336 wide.
    {"misc/l2rgb_read.bmp", kUnsupported},
};

struct Shown {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint32_t> colors;  // what the buffer shows, top row first
    std::string written;           // the file pwMakeBmp wrote
};

// Pillow lets an absolute run that passes the right edge spill into the next row, and
// its end of line then pads that row instead: every row of b/badrle.bmp after such a run
// slips. The format ends a row at the picture's width, so those pixels are dropped here
// (BmpRle.RunsThatLeaveThePictureAreClipped shows it on a small file). Pillow misreads
// three more (RunLengthFilesThatPillowMisreadsShowTheirUncompressedSibling).
bool comparedWithPillow(const std::string& name) {
    if (name == "b/badrle.bmp" || name.find("pal4rle") != std::string::npos || name == "q/pal8rletrns.bmp")
        return false;
    return name.rfind("g/", 0) == 0 || name.rfind("q/", 0) == 0 || name.find("rle") != std::string::npos ||
           name.rfind("misc/hopper", 0) == 0;
}

double psnr(const std::vector<uint32_t>& ours, const pwtest::PillowPicture& p) {
    double sum = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        for (int shift : {16, 8, 0}) {
            const double d = double((ours[i] >> shift) & 255) - double((p.at(int(i) % p.width, int(i) / p.width) >> shift) & 255);
            sum += d * d;
        }
    const double mse = sum / (3.0 * double(ours.size()));
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Up to 236 colours survive the fitting unchanged. Beyond, an 8-bit picture's pixel
// shows the colour of another pixel it was merged with, and a true-colour one is fitted
// by the quantizer to 28 dB at least: Pillow's median cut reaches 28.8 on the test
// pattern and 34.5 on the photo with 236 colours, a plain 6x6x6 cube only 25.8 and 24.3.
void expectPillowsPicture(const std::vector<uint32_t>& ours, const pwtest::PillowPicture& p, bool trueColor) {
    std::set<uint32_t> distinct;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) distinct.insert(p.at(x, y));
    if (distinct.size() > 236 && trueColor) {
        EXPECT_GE(psnr(ours, p), 28.0);
        return;
    }
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            uint32_t shown = ours[size_t(y * p.width + x)];
            if (distinct.size() <= 236)
                ASSERT_EQ(shown, p.at(x, y)) << "at " << x << "," << y;
            else
                ASSERT_TRUE(distinct.count(shown)) << "at " << x << "," << y;
        }
}

std::vector<std::string> corpusFiles(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& folder : fs::directory_iterator(dir))
        if (folder.is_directory())
            for (const auto& f : fs::directory_iterator(folder.path()))
                if (f.is_regular_file()) names.push_back(fs::relative(f.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint32_t> shownColors(int w, int h) {
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(pwtest::bufferColor(x, y));
    return out;
}

TEST(BmpCorpus, EveryFileIsShownLikePillowOrRefusedWithItsCode) {
    PW_NEED_CORPUS();
    PW_NEED_PILLOW();
    fs::path dir = fs::path(pwtest::corpusDir()) / "bmp";
    std::vector<std::string> names = corpusFiles(dir);
    ASSERT_FALSE(names.empty());
    std::vector<std::string> paths;
    for (const auto& n : names) paths.push_back((dir / n).string());
    std::vector<pwtest::PillowPicture> pillow = pwtest::pillowDecode(paths);

    pwtest::Headless env;
    env.bindKit();
    std::vector<Shown> shown;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        SCOPED_TRACE(name);
        auto expected = kExpected.find(name);
        if (expected == kExpected.end()) {
            ADD_FAILURE() << "no expectation for this corpus file";
            continue;
        }
        uint8_t header[kPwBmpHeaderSize];
        ASSERT_EQ(pwBmpHeader(paths[i].c_str(), header), 0);
        int16_t w = 0, h = 0;
        pwBmpSize(header, &w, &h);
        if (h < 0) h = int16_t(-h);  // a top-down file
        // The program sizes its buffer by the header; a size it could not make gets a
        // small buffer here, so that the display's own refusal is what is tested.
        bool sized = w > 0 && h > 0;
        int16_t handle = pwBufferCreate(sized ? uint16_t(w) : 16, sized ? uint16_t(h) : 16);
        ASSERT_GE(handle, 0);
        ASSERT_EQ(pwBufferOpen(handle), 0);
        pwBufferColors();
        EXPECT_EQ(pwShowBmp(paths[i].c_str(), 0), expected->second);
        ColorTriple colors[256];
        int16_t count = pwBmpPalette(paths[i].c_str(), colors);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 256);

        if (expected->second == kShown) {
            Shown s{name, w, h, shownColors(w, h), env.folder.file("made" + std::to_string(i) + ".bmp")};
            EXPECT_EQ(pwMakeBmp(0, int16_t(w - 1), 0, int16_t(h - 1), 256, s.written.c_str()), 0);
            const pwtest::PillowPicture& p = pillow[i];
            if (comparedWithPillow(name) && p.ok) {
                ASSERT_EQ(p.width, w);
                ASSERT_EQ(p.height, h);
                expectPillowsPicture(s.colors, p, header[28] >= 16);
            } else if (comparedWithPillow(name)) {
                std::cout << "[   NOTE   ] Pillow refuses " << name << "; its write-back is still checked\n";
            }
            shown.push_back(std::move(s));
        }
        pwBufferClose();
        pwBufferFree(handle);
    }

    // What was written is read by Pillow as exactly what was shown.
    std::vector<std::string> written;
    for (const Shown& s : shown) written.push_back(s.written);
    std::vector<pwtest::PillowPicture> back = pwtest::pillowDecode(written);
    for (size_t k = 0; k < shown.size(); ++k) {
        const Shown& s = shown[k];
        SCOPED_TRACE(s.name + " written back");
        ASSERT_TRUE(back[k].ok);
        ASSERT_EQ(back[k].width, s.width);
        ASSERT_EQ(back[k].height, s.height);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) ASSERT_EQ(back[k].at(x, y), s.colors[size_t(y * s.width + x)]) << x << "," << y;
    }
}

// Two files that Pillow refuses hold the same picture as pal8.bmp: the 16-byte form of
// the long header and a colour table of 300 entries.
TEST(BmpCorpus, OddHeadersThatPillowRefusesShowTheirSiblingsPicture) {
    PW_NEED_CORPUS();
    fs::path dir = fs::path(pwtest::corpusDir()) / "bmp";
    pwtest::Headless env;
    env.bindKit();
    ASSERT_EQ(pwBufferOpen(pwBufferCreate(127, 64)), 0);
    ASSERT_EQ(pwShowBmp((dir / "g/pal8.bmp").c_str(), 0), 0);
    std::vector<uint32_t> sibling = shownColors(127, 64);
    for (const char* odd : {"q/pal8os2v2-16.bmp", "q/pal8oversizepal.bmp", "q/pal8os2v2.bmp", "q/pal8offs.bmp"}) {
        std::fill(pwState.bits, pwState.bits + pwState.pixelCount, 0);
        ASSERT_EQ(pwShowBmp((dir / odd).c_str(), 0), 0) << odd;
        EXPECT_EQ(shownColors(127, 64), sibling) << odd;
    }
}

// Pillow 9 misreads three of the run-length files: g/pal4rle.bmp comes out with 5051
// pixels unlike g/pal4.bmp, which stores the same picture uncompressed, and in the two
// files that skip pixels with deltas and early ends of line, everything after the first
// delta slips. Each is held instead to its uncompressed sibling, colour for colour (the
// file's table at each pixel value, shown without reduction). The skipped pixels are the
// same in both (the files come from one picture) and show the file's colour 0.
TEST(BmpCorpus, RunLengthFilesThatPillowMisreadsShowTheirUncompressedSibling) {
    PW_NEED_CORPUS();
    fs::path dir = fs::path(pwtest::corpusDir()) / "bmp";
    pwtest::Headless env;
    env.bindKit();
    ASSERT_EQ(pwBufferOpen(pwBufferCreate(127, 64)), 0);
    auto colorsOf = [&](const char* name, uint8_t zero) {
        ColorTriple table[256]{};
        EXPECT_GT(pwBmpPalette((dir / name).c_str(), table), 0) << name;
        EXPECT_EQ(pwShowBmp((dir / name).c_str(), PW_NO_REDUCTION), 0) << name;
        std::vector<ColorTriple> colors;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 127; ++x) colors.push_back(table[uint8_t(pwtest::bufferPixel(x, y) - zero)]);
        return std::pair(colors, table[0]);
    };
    struct Case {
        const char* name;
        const char* sibling;
        uint8_t zero;  // the pixel value of the file's value 0
    } cases[] = {{"g/pal4rle.bmp", "g/pal4.bmp", 10}, {"q/pal4rletrns.bmp", "g/pal4.bmp", 10},
                 {"q/pal8rletrns.bmp", "g/pal8.bmp", 0}};
    std::vector<std::vector<bool>> skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [sibling, siblingZero] = colorsOf(c.sibling, c.zero);
        const auto [ours, colorZero] = colorsOf(c.name, c.zero);
        std::vector<bool> holes(ours.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            holes[i] = !(ours[i] == sibling[i]);
            if (holes[i]) {
                ASSERT_TRUE(ours[i] == colorZero) << "at " << i % 127 << "," << i / 127;
            }
        }
        if (std::string(c.name).find("trns") != std::string::npos) {
            skipped.push_back(holes);
        } else {
            EXPECT_EQ(std::count(holes.begin(), holes.end(), true), 0);
        }
    }
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped[0], skipped[1]);
    EXPECT_GT(std::count(skipped[0].begin(), skipped[0].end(), true), 300);  // 416 in these files
}

}  // namespace
