// SPDX-License-Identifier: MIT
// pwtool's files in the file's own colours: read back by Pillow, every file written is the
// input as Pillow reads it; indexed PNG goes back into BMP and PCX; a flic's GIF holds its
// frames for their time; the thumbnailer's own command line makes a PNG that fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/bmp_pillow.h"
#include "support/flic_reference.h"
#include "support/flic_writer.h"
#include "support/bmp_fixture.h"
#include "support/headless_env.h"
#include "support/pcx_reference.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using pwtest::corpus;
using pwtest::pwtool;
using pwtest::shellQuoted;
using pwtest::ToolRun;

constexpr const char* kOutputs[] = {"bmp", "pcx", "png", "gif"};

bool holdsTrueColour(const std::string& format) { return format == "bmp" || format == "png"; }

// The colour count that info tells: its last line, "252 colors".
std::string colorsLine(const std::string& file, const fs::path& scratch) {
    const std::string out = pwtool({"info", file}, scratch).out;
    const size_t cut = out.rfind('\n', out.size() - 2);
    return cut == std::string::npos ? out : out.substr(cut + 1);
}

// Whether the file's info counts more colours than a palette holds: a true-colour file.
bool trueColour(const std::string& file, const fs::path& scratch) {
    const std::string line = colorsLine(file, scratch);
    return line.size() > 11;  // "16777216 colors\n", "32768 colors\n" against "256 colors\n"
}

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

size_t distinctColours(const pwtest::PillowPicture& p) {
    std::set<uint32_t> seen;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) seen.insert(p.at(x, y));
    return seen.size();
}

class PwtoolExact : public ::testing::TestWithParam<const char*> {};

TEST_P(PwtoolExact, EveryPictureConvertedReadsAsPillowReadsTheInput) {
    PW_NEED_CORPUS();
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    std::vector<std::string> inputs, paths;
    std::vector<fs::path> listed;
    for (const auto& e : fs::directory_iterator(corpus(GetParam()))) listed.push_back(e.path());
    std::sort(listed.begin(), listed.end());
    for (const fs::path& in : listed) {
        // Its planes lie 2 bytes apart; Pillow (9.x) spaces them by the width and reads
        // other colours than the file holds.
        if (in.filename() == "p_4_planes.pcx" || in.extension() == ".md") continue;
        const std::string stem = tmp.file(std::to_string(inputs.size()) + ".");
        bool opened = true;
        const bool fitted = trueColour(in.string(), tmp.path());
        for (const char* format : kOutputs) {
            ToolRun r = pwtool({"convert", in.string(), stem + format}, tmp.path());
            if (format == kOutputs[0] && r.status != 0) opened = false;  // the kit refuses it
            if (!opened) break;
            ASSERT_EQ(r.status, 0) << in << " to " << format << ": " << r.err;
            // BMP and PNG hold true colour; PCX and GIF get it fitted.
            const bool fits = fitted && !holdsTrueColour(format);
            EXPECT_EQ(r.err, fits ? "pwtool: " + in.string() + ": true colour fitted into 256 colours.\n" : "")
                << format;
        }
        if (!opened) continue;
        inputs.push_back(in.string());
        paths.push_back(in.string());
        for (const char* format : kOutputs) paths.push_back(stem + format);
    }
    ASSERT_FALSE(inputs.empty()) << "the kit opened none of " << GetParam();
    const std::vector<pwtest::PillowPicture> read = pwtest::pillowDecode(paths);
    ASSERT_EQ(read.size(), paths.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const size_t at = i * (1 + std::size(kOutputs));
        if (!read[at].ok) continue;  // Pillow cannot read the input
        // A true-colour input of more than 256 colours is kept in BMP and PNG, and fitted
        // once into PCX and GIF, the same in both, close to the input (28 dB: see the BMP
        // corpus test).
        const bool trueInput = trueColour(inputs[i], tmp.path()) && distinctColours(read[at]) > 256;
        // Pillow (9.x) misreads these run-length files (the BMP corpus test holds them to
        // their uncompressed siblings); here the formats must agree with each other.
        const bool misread = inputs[i].find("pal4rle") != std::string::npos ||
                             inputs[i].find("pal8rletrns") != std::string::npos;
        for (size_t k = 1; k <= std::size(kOutputs); ++k) {
            const pwtest::PillowPicture& out = read[at + k];
            const bool fitted = trueInput && !holdsTrueColour(kOutputs[k - 1]);
            ASSERT_TRUE(out.ok) << paths[at + k] << " from " << inputs[i];
            EXPECT_EQ(out.width, read[at].width) << paths[at + k];
            EXPECT_EQ(out.height, read[at].height) << paths[at + k];
            if (!fitted && !misread) {
                EXPECT_TRUE(out.rgb == read[at].rgb) << paths[at + k] << " differs from " << inputs[i];
                continue;
            }
            const size_t like = fitted ? at + 2 : at + 1;  // the PCX fitted, else the BMP
            EXPECT_TRUE(out.rgb == read[like].rgb) << paths[at + k] << " differs from " << paths[like];
            if (fitted && out.rgb.size() == read[at].rgb.size()) {
                EXPECT_GE(psnr(out.rgb, read[at].rgb), 28.0) << paths[at + k];
            }
        }
        // The BMP holds the input's own table: info counts its colours as the input's. (A
        // PCX's header may count more colours than its planes can show; the PNG keeps the
        // entries up to the highest value used.)
        if (inputs[i].find("/bmp/") != std::string::npos && !trueColour(inputs[i], tmp.path())) {
            EXPECT_EQ(colorsLine(paths[at + 1], tmp.path()), colorsLine(inputs[i], tmp.path())) << inputs[i];
        }
    }
}

// Not bmp/misc: the kit shows none of it (true colour, RLE, and a width past 65535).
INSTANTIATE_TEST_SUITE_P(CorpusFolders, PwtoolExact, ::testing::Values("bmp/g", "bmp/q", "pcx"),
                         [](const auto& p) {
                             std::string name = p.param;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

// The largest error of a channel's mean over 8 x 8 blocks: what the eye sees of a
// fitted picture from a little way off, which dithering keeps closer to the original.
double worstBlockError(const pwtest::PillowPicture& a, const pwtest::PillowPicture& b) {
    double worst = 0;
    for (int by = 0; by + 8 <= a.height; by += 8)
        for (int bx = 0; bx + 8 <= a.width; bx += 8)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int y = by; y < by + 8; ++y)
                    for (int x = bx; x < bx + 8; ++x) {
                        const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 3 + size_t(c);
                        sum += double(a.rgb[i]) - double(b.rgb[i]);
                    }
                worst = std::max(worst, std::abs(sum) / 64);
            }
    return worst;
}

// A true-colour input: --fit writes the window's 236 colours, --dither spreads the
// error so that block averages stay closer to the picture, and standard error says
// which (not with -q). An indexed input is written exactly, --dither or not.
TEST(PwtoolTrueColour, FitAndDitherAreToldAndDoWhatTheySay) {
    PW_NEED_CORPUS();
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    const std::string photo = corpus("bmp/misc/hopper.bmp"), pal8 = corpus("bmp/g/pal8.bmp");
    struct Run {
        std::vector<std::string> args;
        std::string note;
    } runs[] = {
        {{photo, tmp.file("plain.pcx")}, "true colour fitted into 256 colours."},
        {{photo, tmp.file("fit.bmp"), "--fit"}, "true colour fitted into 236 colours."},
        {{photo, tmp.file("dither.bmp"), "--dither"}, "true colour fitted into 256 colours, dithered."},
        {{photo, tmp.file("quiet.bmp"), "--dither", "-q"}, ""},
        {{pal8, tmp.file("pal8.bmp"), "--dither"}, ""},
    };
    for (const Run& run : runs) {
        std::vector<std::string> args{"convert"};
        args.insert(args.end(), run.args.begin(), run.args.end());
        ToolRun r = pwtool(args, tmp.path());
        EXPECT_EQ(r.status, 0) << run.args[1];
        EXPECT_EQ(r.err, run.note.empty() ? "" : "pwtool: " + run.args[0] + ": " + run.note + "\n") << run.args[1];
    }
    const std::vector<pwtest::PillowPicture> read = pwtest::pillowDecode(
        {photo, tmp.file("plain.pcx"), tmp.file("fit.bmp"), tmp.file("dither.bmp"), tmp.file("quiet.bmp"), pal8,
         tmp.file("pal8.bmp")});
    for (const auto& p : read) ASSERT_TRUE(p.ok);
    EXPECT_LE(distinctColours(read[1]), 256u);
    EXPECT_LE(distinctColours(read[2]), 236u);
    EXPECT_GE(psnr(read[2].rgb, read[0].rgb), 28.0);
    EXPECT_FALSE(read[3].rgb == read[1].rgb) << "dithering changed nothing";
    EXPECT_TRUE(read[4].rgb == read[3].rgb) << "-q changed the picture";
    EXPECT_LT(worstBlockError(read[3], read[0]), worstBlockError(read[1], read[0]));
    EXPECT_TRUE(read[6].rgb == read[5].rgb) << "an indexed picture is written exactly";
}

// A BMP's pixel array, from the offset its header gives; its bits a pixel in bits.
std::vector<uint8_t> bmpPixels(const std::string& path, int& bits) {
    const std::vector<uint8_t> bytes = pwtest::readBytes(path);
    if (bytes.size() < 54) return {};
    bits = bytes[28] | bytes[29] << 8;
    const size_t offset = bytes[10] | bytes[11] << 8 | bytes[12] << 16 | size_t(bytes[13]) << 24;
    return offset < bytes.size() ? std::vector<uint8_t>(bytes.begin() + long(offset), bytes.end()) : std::vector<uint8_t>{};
}

// A true-colour picture goes into BMP (24 bits) and PNG (RGB) as it is, and Pillow reads
// those files as the input; it is fitted, which standard error tells, only where the
// output cannot hold it (PCX of 8 bits, GIF) or where fitting is asked.
TEST(PwtoolTrueColour, BmpAndPngKeepItExactlyAndOnlyWhatCannotHoldItOrAsksIsFitted) {
    PW_NEED_CORPUS();
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    const std::string photo = corpus("bmp/misc/hopper.bmp");  // 24 bits, thousands of colours
    const struct {
        std::vector<std::string> options;
        const char* out;
        const char* note;  // empty when kept
    } cases[] = {
        {{}, "kept.png", ""},
        {{}, "kept.bmp", ""},
        {{}, "fitted.pcx", "true colour fitted into 256 colours."},
        {{}, "fitted.gif", "true colour fitted into 256 colours."},
        {{"--dither"}, "dithered.png", "true colour fitted into 256 colours, dithered."},
        {{"--dither"}, "dithered.bmp", "true colour fitted into 256 colours, dithered."},
        {{"--fit"}, "fit.bmp", "true colour fitted into 236 colours."},
        {{"--colors", "256"}, "colors.bmp", "true colour fitted into 236 colours."},
    };
    std::vector<std::string> paths{photo};
    for (const auto& c : cases) {
        std::vector<std::string> args{"convert", photo, tmp.file(c.out)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = pwtool(args, tmp.path());
        ASSERT_EQ(r.status, 0) << c.out << ": " << r.err;
        EXPECT_EQ(r.err, *c.note ? "pwtool: " + photo + ": " + c.note + "\n" : "") << c.out;
        paths.push_back(tmp.file(c.out));
    }
    const std::vector<pwtest::PillowPicture> read = pwtest::pillowDecode(paths);
    ASSERT_EQ(read.size(), paths.size());
    ASSERT_TRUE(read[0].ok);
    ASSERT_GT(distinctColours(read[0]), 256u);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const pwtest::PillowPicture& out = read[k + 1];
        ASSERT_TRUE(out.ok) << cases[k].out;
        if (*cases[k].note) {
            EXPECT_LE(distinctColours(out), 256u) << cases[k].out;
            EXPECT_GE(psnr(out.rgb, read[0].rgb), 28.0) << cases[k].out;
        } else {
            EXPECT_TRUE(out.rgb == read[0].rgb) << cases[k].out << " differs from the input";
        }
    }
}

// A 24-bit BMP to PNG and back to BMP gives the same pixel bytes, and the PNG is RGB.
TEST(PwtoolTrueColour, A24BitBmpThroughPngComesBackWithTheSamePixelBytes) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    for (const char* name : {"bmp/misc/hopper.bmp", "bmp/g/rgb24.bmp"}) {
        const std::string in = corpus(name);
        ASSERT_EQ(pwtool({"convert", in, tmp.file("mid.png")}, tmp.path()).status, 0) << name;
        ASSERT_EQ(pwtool({"convert", tmp.file("mid.png"), tmp.file("back.bmp")}, tmp.path()).status, 0) << name;
        const std::vector<uint8_t> png = pwtest::readBytes(tmp.file("mid.png"));
        ASSERT_GT(png.size(), 25u);
        EXPECT_EQ(int(png[24]), 8) << name << ": the PNG's bits a channel";
        EXPECT_EQ(int(png[25]), 2) << name << ": the PNG's colour type (2: RGB)";
        int bitsIn = 0, bitsBack = 0;
        const std::vector<uint8_t> original = bmpPixels(in, bitsIn), back = bmpPixels(tmp.file("back.bmp"), bitsBack);
        EXPECT_EQ(bitsIn, 24) << name;
        EXPECT_EQ(bitsBack, 24) << name;
        ASSERT_FALSE(original.empty()) << name;
        EXPECT_TRUE(back == original) << name << ": " << back.size() << " pixel bytes back, " << original.size()
                                      << " in";
    }
}

// Indexed PNGs of 1, 2, 4 and 8 bits as Pillow writes them, a true-colour one of many
// colours and a cut one.
constexpr const char* kMakePngs = R"(
import sys
from PIL import Image
folder = sys.argv[1]
for bits in (1, 2, 4, 8):
    colors = 1 << bits
    im = Image.new('P', (37, 21))
    im.putpalette([(c * 53 + k * 97) % 256 for c in range(colors) for k in range(3)])
    im.putdata([(x * 7 + y * 3) % colors for y in range(21) for x in range(37)])
    im.save('%s/p%d.png' % (folder, bits), bits=bits)
Image.frombytes('RGB', (64, 48), bytes(c for y in range(48) for x in range(64) for c in (x * 4, y * 5, (x + y) * 2))).save(folder + '/rgb.png')
data = open(folder + '/p8.png', 'rb').read()
open(folder + '/cut.png', 'wb').write(data[:len(data) // 2])
)";

// PNGs whose tables and depths the Info box counts as libpng reads them: a table shorter
// than the pixels' bits reach counts its own entries, a longer one what the bits reach;
// grey counts the levels its bits hold, at most 256.
constexpr const char* kMakeCountedPngs = R"(
import struct, sys, zlib
folder = sys.argv[1]
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
def png(name, width, depth, kind, row, table=None):
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, 2, depth, kind, 0, 0, 0))
    if table is not None:
        data += chunk(b'PLTE', bytes(range(3 * table)))
    data += chunk(b'IDAT', zlib.compress((b'\x00' + row) * 2)) + chunk(b'IEND', b'')
    open(folder + '/' + name, 'wb').write(data)
png('i8-5.png', 4, 8, 3, bytes([0, 1, 2, 4]), 5)
png('i4-20.png', 4, 4, 3, bytes([0x01, 0x23]), 20)
png('i2-3.png', 4, 2, 3, bytes([0b00011000]), 3)
png('g2.png', 4, 2, 0, bytes([0b00011011]))
png('g4.png', 4, 4, 0, bytes([0x01, 0x23]))
png('ga16.png', 2, 16, 4, bytes(8))
png('rgb16.png', 1, 16, 2, bytes(6))
png('rgb-table.png', 1, 8, 2, bytes(3), 10)
)";

TEST(PwtoolPng, InfoCountsTheTableAndTheLevelsAsTheWindowReadsThem) {
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    ASSERT_TRUE(pwtest::runPython(kMakeCountedPngs, {tmp.path().string()}));
    const struct {
        const char* name;
        int width;
        long colors;
        int bits;  // a pixel, as stored
    } cases[] = {{"i8-5.png", 4, 5, 8},   {"i4-20.png", 4, 16, 4},     {"i2-3.png", 4, 3, 2},
                 {"g2.png", 4, 4, 2},     {"g4.png", 4, 16, 4},        {"ga16.png", 2, 256, 32},
                 {"rgb16.png", 1, 1L << 24, 48}, {"rgb-table.png", 1, 1L << 24, 24}};
    for (const auto& c : cases) {
        const ToolRun r = pwtool({"info", tmp.file(c.name)}, tmp.path());
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, std::string(c.name) + "\n" + std::to_string(c.width) + "x2 pixels\n" +
                             std::to_string(c.bits) + " bits a pixel, compression: deflate\n" +
                             std::to_string(c.colors) + " colors\n");
    }
}

TEST(PwtoolPng, IndexedPngGoesBackIntoBmpAndPcxExactlyAndTrueColourIsFitted) {
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    ASSERT_TRUE(pwtest::runPython(kMakePngs, {tmp.path().string()}));
    std::vector<std::string> paths;
    for (int bits : {1, 2, 4, 8}) {
        const std::string png = tmp.file(std::string(1, 'p').append(std::to_string(bits) + ".png"));  // GCC 12 -O3: false -Wrestrict on "p" + s
        paths.push_back(png);
        for (const char* format : {"bmp", "pcx"}) {
            paths.push_back(png + "." + format);
            ToolRun r = pwtool({"convert", png, paths.back()}, tmp.path());
            ASSERT_EQ(r.status, 0) << paths.back() << ": " << r.err;
        }
        ToolRun r = pwtool({"info", "--json", png}, tmp.path());
        EXPECT_EQ(r.out, "{\"name\": \"" + png + "\", \"format\": \"png\", \"width\": 37, \"height\": 21, \"bits_per_pixel\": " +
                             std::to_string(bits) + ", \"compression\": \"deflate\", \"colors\": " +
                             std::to_string(1 << bits) + "}\n");
    }
    const std::vector<pwtest::PillowPicture> read = pwtest::pillowDecode(paths);
    for (size_t i = 0; i < paths.size(); i += 3) {
        ASSERT_TRUE(read[i].ok && read[i + 1].ok && read[i + 2].ok) << paths[i];
        EXPECT_TRUE(read[i + 1].rgb == read[i].rgb) << paths[i + 1];
        EXPECT_TRUE(read[i + 2].rgb == read[i].rgb) << paths[i + 2];
    }
    EXPECT_EQ(pwtool({"info", paths[0]}, tmp.path()).out,
              "p1.png\n37x21 pixels\n1 bit a pixel, compression: deflate\n2 colors\n");
    EXPECT_EQ(pwtool({"info", tmp.file("rgb.png")}, tmp.path()).out,
              "rgb.png\n64x48 pixels\n24 bits a pixel, compression: deflate\n16777216 colors\n");
    // PCX of 8 bits cannot hold it (BMP can: see the true-colour round trip).
    ToolRun r = pwtool({"convert", tmp.file("rgb.png"), tmp.file("rgb.pcx")}, tmp.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "pwtool: " + tmp.file("rgb.png") + ": true colour fitted into 256 colours.\n");
    const std::vector<pwtest::PillowPicture> fitted = pwtest::pillowDecode({tmp.file("rgb.png"), tmp.file("rgb.pcx")});
    ASSERT_TRUE(fitted[0].ok && fitted[1].ok);
    ASSERT_EQ(fitted[1].rgb.size(), fitted[0].rgb.size());
    EXPECT_GE(psnr(fitted[1].rgb, fitted[0].rgb), 32.0);
    r = pwtool({"convert", tmp.file("cut.png"), tmp.file("o.bmp")}, tmp.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("pwtool: " + tmp.file("cut.png") + ": cannot be ", 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(tmp.file("o.bmp")));
}

bool withinOne(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 255) - int((b >> shift) & 255);
        if (d < -1 || d > 1) return false;
    }
    return true;
}

TEST(PwtoolFrames, EachFrameIsWrittenInTheFlicsOwnColoursAtThatFrame) {
    PW_NEED_CORPUS();
    PW_NEED_PILLOW();
    if (!pwtest::flic::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    pwtest::TempFolder tmp;
    const std::string flc = corpus("flic/2422.flc");
    fs::create_directory(tmp.path() / "out");
    ToolRun r = pwtool({"frames", flc, tmp.file("out/%02d.png")}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto reference = pwtest::flic::ffmpegFrames(flc, 320, 200, tmp.path().string());
    ASSERT_GE(reference.size(), 27u);
    std::vector<std::string> pngs;
    for (int k = 1; k <= 27; ++k) pngs.push_back(tmp.file((k < 10 ? "out/0" : "out/") + std::to_string(k) + ".png"));
    const std::vector<pwtest::PillowPicture> read = pwtest::pillowDecode(pngs);
    // ffmpeg scales the 6-bit entries a little differently from v x 255 / 63: within 1.
    for (size_t k = 0; k < pngs.size(); ++k) {
        ASSERT_TRUE(read[k].ok) << pngs[k];
        size_t wrong = 0;
        for (int i = 0; i < 320 * 200; ++i)
            wrong += !withinOne(read[k].at(i % 320, i / 320), reference[k].palette[reference[k].indices[size_t(i)]]);
        EXPECT_EQ(wrong, 0u) << "frame " << k + 1;
    }
}

// Pillow's frame count of a GIF and its frames' time in milliseconds.
std::string gifFramesAndTime(const std::string& gif, const fs::path& scratch) {
    return pwtest::runShell("/usr/bin/python3 -c 'import sys\nfrom PIL import Image, ImageSequence\n"
                            "im = Image.open(sys.argv[1])\n"
                            "print(im.n_frames, sum(f.info[\"duration\"] for f in ImageSequence.Iterator(im)))' " +
                                shellQuoted(gif),
                            scratch)
        .out;
}

TEST(PwtoolGif, AFlicsGifHoldsTheFramesThatItsHeaderCountsForTheirTime) {
    PW_NEED_CORPUS();
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    struct Case {
        const char* flic;
        int frames, hundredths;  // the header's count, and their time: 384 x 5/70 s, 27 x 171 ms
    };
    for (const Case& c : {Case{"flic/a.fli", 384, 2743}, Case{"flic/2422.flc", 27, 462}}) {
        ToolRun r = pwtool({"convert", corpus(c.flic), tmp.file("o.gif")}, tmp.path());
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream told(gifFramesAndTime(tmp.file("o.gif"), tmp.path()));
        int frames = 0, ms = 0;
        told >> frames >> ms;
        // Equal frames in a row may be one GIF frame with their time added.
        EXPECT_GE(frames, 1) << c.flic;
        EXPECT_LE(frames, c.frames) << c.flic;
        EXPECT_EQ(ms, 10 * c.hundredths) << c.flic;
    }
    ToolRun r = pwtool({"convert", corpus("flic/a.fli"), tmp.file("x.gif"), "--frame", "3"}, tmp.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pwtool: " + corpus("flic/a.fli") + ": --frame does not apply to a flic's GIF, which holds every frame.\n");
    for (const char* out : {"x.gif", "x.png"}) {
        r = pwtool({"convert", corpus("bmp/g/pal8.bmp"), tmp.file(out), "--fit"}, tmp.path());
        EXPECT_EQ(r.status, 2) << out;
        EXPECT_NE(r.err.find("--fit and --colors write BMP or PCX"), std::string::npos) << r.err;
    }
}

// The Exec line of the thumbnailer file, as installed for file managers.
std::string thumbnailerExec() {
    std::ifstream file(std::string(PW_SOURCE_DIR) + "/share/thumbnailers/pwimage.thumbnailer");
    std::string line, exec;
    bool types = false;
    while (std::getline(file, line)) {
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
        types |= line.find("MimeType=") == 0 && line.find("video/x-flic;") != std::string::npos &&
                 line.find("image/x-pcx;") != std::string::npos && line.find("image/bmp;") != std::string::npos;
    }
    EXPECT_TRUE(types) << "the thumbnailer does not name the types of BMP, PCX and FLI/FLC";
    return exec;
}

// Fills %s, %i and %o as a file manager does: the size, and the paths quoted for the shell.
std::string filled(std::string exec, int size, const std::string& in, const std::string& out) {
    for (auto [code, value] : {std::pair<std::string, std::string>{"%s", std::to_string(size)},
                               {"%i", shellQuoted(in)}, {"%o", shellQuoted(out)}}) {
        const size_t at = exec.find(code);
        if (at != std::string::npos) exec.replace(at, 2, value);
    }
    return exec;
}

std::set<uint32_t> colorsOf(const pwtest::PillowPicture& picture) {
    std::set<uint32_t> colors;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) colors.insert(picture.at(x, y));
    return colors;
}

TEST(PwtoolThumbnail, TheThumbnailersExecLineWritesAPngOfMeansOfTheFilesOwnColours) {
    PW_NEED_CORPUS();
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    const std::string exec = thumbnailerExec();
    ASSERT_EQ(exec.rfind("pwtool ", 0), 0u) << exec;
    struct Case {
        const char* in;
        int size, width, height;  // the thumbnail's, aspect ratio kept
    };
    const Case cases[] = {
        {"flic/a.fli", 128, 128, 80},        // the first frame, 320x200
        {"bmp/g/pal8.bmp", 64, 64, 32},      // 127x64
        {"pcx/odd_stride.pcx", 256, 256, 104},  // 371x150
        {"bmp/g/pal1.bmp", 256, 127, 64},    // already smaller: its own size
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        // A file manager's names: a scratch file with a space in it.
        const std::string out = tmp.file(std::string("thumb ") + std::to_string(paths.size() / 2) + ".png");
        const std::string line = "PATH=" + shellQuoted(fs::path(PW_TOOL).parent_path().string()) + ":$PATH " +
                                 filled(exec, c.size, corpus(c.in), out);
        ToolRun r = pwtest::runShell(line, tmp.path());
        ASSERT_EQ(r.status, 0) << line << ": " << r.err;
        paths.push_back(corpus(c.in));
        paths.push_back(out);
    }
    // The flic's first frame as Pillow reads it is its PCX from pwtool.
    ASSERT_EQ(pwtool({"convert", corpus("flic/a.fli"), tmp.file("first.pcx")}, tmp.path()).status, 0);
    paths[0] = tmp.file("first.pcx");
    const std::vector<pwtest::PillowPicture> read = pwtest::pillowDecode(paths);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const pwtest::PillowPicture& in = read[2 * i];
        const pwtest::PillowPicture& thumb = read[2 * i + 1];
        ASSERT_TRUE(in.ok && thumb.ok) << cases[i].in;
        EXPECT_EQ(thumb.width, cases[i].width) << cases[i].in;
        EXPECT_EQ(thumb.height, cases[i].height) << cases[i].in;
        // Each thumbnail pixel is a mean of the file's own colours: every channel lies
        // within that channel's range over them.
        const std::set<uint32_t> own = colorsOf(in);
        for (const int shift : {16, 8, 0}) {
            uint32_t low = 255, high = 0;
            for (uint32_t color : own) {
                low = std::min(low, (color >> shift) & 0xFF);
                high = std::max(high, (color >> shift) & 0xFF);
            }
            for (uint32_t color : colorsOf(thumb)) {
                const uint32_t v = (color >> shift) & 0xFF;
                EXPECT_TRUE(v >= low && v <= high) << cases[i].in << std::hex << " colour " << color << " channel at "
                                                   << std::dec << shift << ": " << v << " outside " << low << ".." << high;
            }
        }
    }
    EXPECT_TRUE(read[7].rgb == read[6].rgb);  // pal1.bmp, at its own size
}

}  // namespace

namespace {

// The sizes of a PNG, from its IHDR.
std::pair<uint32_t, uint32_t> pngSize(const std::vector<uint8_t>& png) {
    if (png.size() < 24) return {0, 0};
    const auto be32 = [&png](size_t at) {
        return uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
    };
    return {be32(16), be32(20)};
}

TEST(PwtoolThumbnail, APictureTallerThan32767RowsIsScaledAsItsUnsignedSizeSays) {
    pwtest::TempFolder tmp;
    using namespace pwtest::flic;
    // 8 x 36864: the height's 16 bits taken as signed would be negative.
    save(tmp.file("tall.flc"), file(header(kFlc, 1, 8, 36864, 70), {frame({chunk(13, {})})}));
    ToolRun r = pwtool({"thumbnail", "-s", "64", tmp.file("tall.flc"), tmp.file("t.png")}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pngSize(pwtest::readBytes(tmp.file("t.png"))), (std::pair<uint32_t, uint32_t>{1, 64}));
}

}  // namespace
