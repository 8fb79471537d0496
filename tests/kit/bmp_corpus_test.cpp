// Every BMP file of the shared corpus: the uncompressed 1, 4 and 8-bit ones show the
// picture that Pillow decodes and are written back as a file that Pillow reads as the
// same picture; every other one is refused with its code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "support/bmp_fixture.h"
#include "support/bmp_pillow.h"
#include "support/headless_env.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kShown = 0, kUnsupported = 3;

// What pwShowBmp gives for each file, by folder and name.
const std::map<std::string, int16_t> kExpected = {
    {"g/pal1.bmp", kShown}, {"g/pal1bg.bmp", kShown}, {"g/pal1wb.bmp", kShown}, {"g/pal4.bmp", kShown},
    {"g/pal4rle.bmp", kUnsupported}, {"g/pal8-0.bmp", kShown}, {"g/pal8.bmp", kShown},
    {"g/pal8nonsquare.bmp", kShown}, {"g/pal8os2.bmp", kShown}, {"g/pal8rle.bmp", kUnsupported},
    {"g/pal8topdown.bmp", kUnsupported}, {"g/pal8v4.bmp", kShown}, {"g/pal8v5.bmp", kShown},
    {"g/pal8w124.bmp", kShown}, {"g/pal8w125.bmp", kShown}, {"g/pal8w126.bmp", kShown},
    {"g/rgb16-565.bmp", kUnsupported}, {"g/rgb16-565pal.bmp", kUnsupported}, {"g/rgb16.bmp", kUnsupported},
    {"g/rgb24.bmp", kUnsupported}, {"g/rgb24pal.bmp", kUnsupported}, {"g/rgb32.bmp", kUnsupported},
    {"g/rgb32bf.bmp", kUnsupported},
    {"q/pal1p1.bmp", kShown}, {"q/pal2.bmp", kUnsupported}, {"q/pal4rletrns.bmp", kUnsupported},
    {"q/pal8offs.bmp", kShown}, {"q/pal8os2sp.bmp", kShown}, {"q/pal8os2v2-16.bmp", kShown},
    {"q/pal8os2v2.bmp", kShown}, {"q/pal8oversizepal.bmp", kShown}, {"q/pal8rletrns.bmp", kUnsupported},
    {"q/rgb16-231.bmp", kUnsupported}, {"q/rgb24jpeg.bmp", kUnsupported}, {"q/rgb24largepal.bmp", kUnsupported},
    {"q/rgb24lprof.bmp", kUnsupported}, {"q/rgb24png.bmp", kUnsupported}, {"q/rgb24prof.bmp", kUnsupported},
    {"q/rgb32-111110.bmp", kUnsupported}, {"q/rgb32bf-xbgr.bmp", kUnsupported},
    {"q/rgb32fakealpha.bmp", kUnsupported}, {"q/rgb32h52.bmp", kUnsupported},
    {"q/rgba16-4444.bmp", kUnsupported}, {"q/rgba32.bmp", kUnsupported}, {"q/rgba32abf.bmp", kUnsupported},
    {"q/rgba32h56.bmp", kUnsupported},
    // Broken files: a depth of 30000 (low byte 48), RLE, a negative width, absurd sizes
    // and a top-down RLE file are refused; the rest decode, a truncated one partly.
    {"b/badbitcount.bmp", kUnsupported}, {"b/badbitssize.bmp", kShown}, {"b/baddens1.bmp", kShown},
    {"b/baddens2.bmp", kShown}, {"b/badfilesize.bmp", kShown}, {"b/badheadersize.bmp", kShown},
    {"b/badpalettesize.bmp", kShown}, {"b/badplanes.bmp", kShown}, {"b/badrle.bmp", kUnsupported},
    {"b/badwidth.bmp", kUnsupported}, {"b/pal8badindex.bmp", kShown}, {"b/reallybig.bmp", kUnsupported},
    {"b/rletopdown.bmp", kUnsupported}, {"b/shortfile.bmp", kShown},
    {"misc/hopper.bmp", kUnsupported}, {"misc/hopper_emboss.bmp", kUnsupported},
    {"misc/hopper_rle8.bmp", kUnsupported}, {"misc/hopper_rle8_row_overflow.bmp", kUnsupported},
    // Its width of 3158064 is past any 16-bit size: refused, not shown 12336 wide.
    {"misc/l2rgb_read.bmp", kUnsupported},
};

struct Shown {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint32_t> colors;  // what the buffer shows, top row first
    std::string written;           // the file pwMakeBmp wrote
};

bool comparedWithPillow(const std::string& name) { return name.rfind("g/", 0) == 0 || name.rfind("q/", 0) == 0; }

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
                std::set<uint32_t> distinct;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) distinct.insert(p.at(x, y));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        uint32_t ours = s.colors[size_t(y * w + x)];
                        // Up to 236 colours survive the reduction unchanged; beyond, a
                        // pixel shows the colour of another pixel it was merged with.
                        if (distinct.size() <= 236)
                            ASSERT_EQ(ours, p.at(x, y)) << "at " << x << "," << y;
                        else
                            ASSERT_TRUE(distinct.count(ours)) << "at " << x << "," << y;
                    }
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

}  // namespace
