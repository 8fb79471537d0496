// SPDX-License-Identifier: MIT
// pwtool thumbnail averages each thumbnail pixel's area, through the core and through the
// program (a picture taller than 32767 rows): thin lines stay, whole factors give what
// Pillow's reduce() gives, and a tall picture's thumbnail costs little beyond showing it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/bmp_fixture.h"
#include "support/bmp_pillow.h"
#include "support/flic_writer.h"
#include "support/headless_env.h"
#include "tool_run.h"

namespace {

using pwtest::pwtool;
using pwtest::shellQuoted;

// An indexed picture, top row first.
struct Indexed {
    int width, height;
    std::vector<ColorTriple> colors;
    std::vector<uint8_t> pixels;
};

// White lines on black: the columns x % every == at and the row y == row (none if -1).
Indexed lines(int width, int height, int every, int at, int row) {
    return {width, height, {{0, 0, 0}, {255, 255, 255}},
            pwtest::indices(width, height, [&](int x, int y) { return x % every == at || y == row; })};
}

// 256 colours in bands across and down, with noise.
Indexed bands(int width, int height) {
    Indexed picture{width, height, {}, {}};
    for (int i = 0; i < 256; ++i)
        picture.colors.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)});
    uint32_t seed = 7;
    picture.pixels = pwtest::indices(width, height, [&](int x, int y) {
        seed = seed * 1103515245u + 12345u;
        return (x / 16 * 40 + y / 40 * 3 + static_cast<int>(seed >> 28)) & 255;
    });
    return picture;
}

// The picture as an 8-bit BMP, which the core reads, or as an FLC of one frame (its
// colours, then its pixels whole), which the program shows when taller than 32767 rows.
void save(const Indexed& picture, const std::string& path, bool flc) {
    if (!flc) {
        pwtest::BmpFixture bmp;
        bmp.width = picture.width;
        bmp.height = picture.height;
        bmp.colors = picture.colors;
        bmp.pixels = picture.pixels;
        return pwtest::writeBytes(path, bmp.bytes());
    }
    using namespace pwtest::flic;
    Bytes rgb;
    for (const ColorTriple& c : picture.colors) rgb.insert(rgb.end(), {c.red, c.green, c.blue});
    const auto width = static_cast<uint16_t>(picture.width), height = static_cast<uint16_t>(picture.height);
    pwtest::flic::save(path, file(header(kFlc, 1, width, height, 70),
                                  {frame({chunk(4, colors({{0, rgb}})), chunk(16, picture.pixels)})}));
}

// A 24-bit BMP of noise in every channel apart: far more colours than a palette holds.
std::vector<uint8_t> noiseBmp24(int width, int height) {
    pwtest::BmpFixture bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.bitsPerPixel = 24;
    uint32_t seed = 11;
    for (int y = 0; y < height; ++y) {
        for (int k = 0; k < width * 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            bmp.stored.push_back(static_cast<uint8_t>((seed >> 16) & 255));
        }
        bmp.stored.resize(bmp.stored.size() + bmp.paddedRow() - static_cast<size_t>(width) * 3, 0);
    }
    return bmp.bytes();
}

pwtest::PillowPicture thumbnailOf(const std::string& in, int size, const pwtest::TempFolder& tmp) {
    const std::string out = tmp.file("thumb.png");
    const pwtest::ToolRun r = pwtool({"thumbnail", "-s", std::to_string(size), in, out}, tmp.path());
    EXPECT_EQ(r.status, 0) << in << ": " << r.err;
    return pwtest::pillowDecode({out})[0];
}

TEST(PwtoolThumbnail, OnePixelLinesStayVisibleMixedIntoTheirThumbnailPixels) {
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    struct Case {
        const char* what;
        int width, height, every, at, row, size;
        int lineColumn, lineRow;  // the thumbnail's column and row that hold a line; -1 none
        uint8_t column, across, both;  // their grey: the line's share of each pixel's area
    };
    const Case cases[] = {
        // Through the core, by four: a quarter of a pixel's 16 is a line, 7 where they cross.
        {"core", 64, 64, 64, 13, 37, 16, 3, 9, 64, 64, 112},
        // Through the program, 800x40000: every fourth column, 40 of each pixel's 160.
        {"program", 800, 40000, 4, 0, -1, 256, -1, -1, 64, 0, 0},
    };
    for (const Case& c : cases) {
        const bool program = std::string(c.what) == "program";
        const std::string in = tmp.file(std::string(c.what) + (program ? ".flc" : ".bmp"));
        save(lines(c.width, c.height, c.every, c.at, c.row), in, program);
        const pwtest::PillowPicture thumb = thumbnailOf(in, c.size, tmp);
        ASSERT_TRUE(thumb.ok) << c.what;
        for (int y = 0; y < thumb.height; ++y)
            for (int x = 0; x < thumb.width; ++x) {
                const bool column = c.lineColumn < 0 || x == c.lineColumn, across = y == c.lineRow;
                const uint32_t grey = column && across ? c.both : column ? c.column : across ? c.across : 0;
                ASSERT_EQ(thumb.at(x, y), grey * 0x010101u) << c.what << " at " << x << ',' << y;
            }
    }
}

// Pillow's reduce(factor) of each input, as PNG files.
bool pillowReduce(const std::vector<std::string>& inFactorOut, const pwtest::TempFolder& tmp) {
    const std::string script = tmp.file("reduce.py");
    std::ofstream(script) << "import sys\nfrom PIL import Image\na = sys.argv[1:]\n"
                             "for i in range(0, len(a), 3):\n"
                             "    Image.open(a[i]).convert('RGB').reduce(int(a[i + 1])).save(a[i + 2])\n";
    // Appended, not "literal" + string: GCC 12 at -O3 warns of the latter falsely (-Wrestrict).
    std::string line = "/usr/bin/python3 ";
    line += shellQuoted(script);
    for (const std::string& a : inFactorOut) {
        line += ' ';
        line += shellQuoted(a);
    }
    return pwtest::runShell(line, tmp.path()).status == 0;
}

TEST(PwtoolThumbnail, AWholeFactorGivesWhatPillowsReduceGivesWithinOnePerChannel) {
    PW_NEED_CORPUS();
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    struct Case {
        const char* in;  // a corpus file, else made here
        int size, factor;
    };
    const Case cases[] = {
        {"flic/a.fli", 80, 4},  {"flic/a.fli", 160, 2},  // a flic's first frame, 320x200
        {"bands.bmp", 32, 3},                           // 96x48, 256 colours
        {"noise24.bmp", 30, 4},                         // 120x80, true colour, not fitted
        {"tall.flc", 256, 160},                         // 640x40960, through the program
    };
    save(bands(96, 48), tmp.file("bands.bmp"), false);
    pwtest::writeBytes(tmp.file("noise24.bmp"), noiseBmp24(120, 80));
    save(bands(640, 40960), tmp.file("tall.flc"), true);
    // Pillow reads the flic's first frame as pwtool's PCX of it.
    ASSERT_EQ(pwtool({"convert", pwtest::corpus("flic/a.fli"), tmp.file("first.pcx")}, tmp.path()).status, 0);
    std::vector<std::string> reduce, decode;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const bool flic = std::string(c.in) == "flic/a.fli";
        const std::string in = flic ? pwtest::corpus(c.in) : tmp.file(c.in);
        const std::string mine = tmp.file("mine" + std::to_string(i) + ".png");
        const std::string pillows = tmp.file("pillow" + std::to_string(i) + ".png");
        const pwtest::ToolRun r = pwtool({"thumbnail", "-s", std::to_string(c.size), in, mine}, tmp.path());
        ASSERT_EQ(r.status, 0) << c.in << ": " << r.err;
        reduce.insert(reduce.end(), {flic ? tmp.file("first.pcx") : in, std::to_string(c.factor), pillows});
        decode.insert(decode.end(), {mine, pillows});
    }
    ASSERT_TRUE(pillowReduce(reduce, tmp));
    const std::vector<pwtest::PillowPicture> read = pwtest::pillowDecode(decode);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const pwtest::PillowPicture &mine = read[2 * i], &pillows = read[2 * i + 1];
        ASSERT_TRUE(mine.ok && pillows.ok) << cases[i].in;
        ASSERT_EQ(mine.width, pillows.width) << cases[i].in;
        ASSERT_EQ(mine.height, pillows.height) << cases[i].in;
        int worst = 0;
        for (size_t k = 0; k < mine.rgb.size(); ++k) worst = std::max(worst, std::abs(mine.rgb[k] - pillows.rgb[k]));
        EXPECT_LE(worst, 1) << cases[i].in << " -s " << cases[i].size;
    }
}

// A pwtool run's exit status and peak resident bytes.
struct Peak {
    int status = -1;
    long long bytes = 0;
};
Peak peakOfPwtool(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(PW_TOOL)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        execv(PW_TOOL, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return {};
    return {WEXITSTATUS(status), static_cast<long long>(usage.ru_maxrss) * 1024};
}

TEST(PwtoolThumbnail, ATallPicturesThumbnailTakesLittleMoreMemoryThanShowingThePicture) {
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    using namespace pwtest::flic;
    // 4096 x 36864, which the program shows: its buffers hold a byte a pixel.
    const uint16_t width = 4096, height = 36864;
    const std::string tall = tmp.file("tall.flc");
    pwtest::flic::save(tall, file(header(kFlc, 1, width, height, 70), {frame({chunk(13, {})})}));
    // What showing it costs, under any allocator: GIF's writer takes the shown picture as
    // it is, and its file of one colour is small.
    const Peak shown = peakOfPwtool({"convert", tall, tmp.file("t.gif")});
    ASSERT_EQ(shown.status, 0) << "the picture was not written as GIF";
    const Peak thumbnail = peakOfPwtool({"thumbnail", "-s", "256", tall, tmp.file("t.png")});
    ASSERT_EQ(thumbnail.status, 0);
    // The whole picture in colours would be three bytes a pixel more.
    EXPECT_LT(thumbnail.bytes - shown.bytes, 1LL * width * height)
        << "thumbnail " << thumbnail.bytes << " bytes, showing " << shown.bytes;
    const pwtest::PillowPicture thumb = pwtest::pillowDecode({tmp.file("t.png")})[0];
    ASSERT_TRUE(thumb.ok);
    EXPECT_EQ(thumb.width, 28);
    EXPECT_EQ(thumb.height, 256);
    for (size_t k = 0; k < thumb.rgb.size(); ++k) ASSERT_EQ(thumb.rgb[k], 0) << k;
}

TEST(PwtoolThumbnail, IsWrittenInTheFormatItsExtensionNamesAndRefusesOneItCannotWrite) {
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    const std::string in = tmp.file("bands.bmp");
    save(bands(96, 48), in, false);
    struct Case {
        const char* out;
        int status;
        const char* magic;  // the file's first bytes; empty: no file is left
    };
    const Case cases[] = {
        {"t.bmp", 0, "BM"},       {"t.PCX", 0, "\x0a\x05"}, {"t.gif", 0, "GIF89a"},
        {"t.png", 0, "\x89PNG"}, {"thumb", 0, "\x89PNG"},  // no extension: PNG, as thumbnailers ask
        {"t.jpg", 2, ""},         {"t.bmp.tmp", 2, ""},
    };
    std::vector<std::string> written;
    for (const Case& c : cases) {
        const std::string out = tmp.file(c.out);
        const pwtest::ToolRun r = pwtool({"thumbnail", "-s", "32", in, out}, tmp.path());
        EXPECT_EQ(r.status, c.status) << c.out << ": " << r.err;
        const std::string magic = c.magic;
        if (magic.empty()) {
            EXPECT_FALSE(std::filesystem::exists(out)) << c.out;
            EXPECT_NE(r.err.find(".png, .bmp, .pcx or .gif"), std::string::npos) << r.err;
            continue;
        }
        const std::vector<uint8_t> bytes = pwtest::readBytes(out);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(std::min(bytes.size(), magic.size()))),
                  magic)
            << c.out;
        written.push_back(out);
    }
    // Every format holds the same 32 x 16 thumbnail, GIF's in the colours fitted to it.
    const std::vector<pwtest::PillowPicture> read = pwtest::pillowDecode(written);
    for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_TRUE(read[i].ok) << written[i];
        EXPECT_EQ(read[i].width, 32) << written[i];
        EXPECT_EQ(read[i].height, 16) << written[i];
        if (written[i].ends_with(".gif")) continue;
        EXPECT_EQ(read[i].rgb, read[0].rgb) << written[i] << " differs from " << written[0];
    }
}

}  // namespace
