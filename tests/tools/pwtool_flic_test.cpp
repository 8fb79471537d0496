// SPDX-License-Identifier: MIT
// pwtool flic: the real flics taken apart by pwtool frames and put together again decode,
// by the kit and by ffmpeg, to the same frames as the originals; an animated GIF becomes a
// flic of its pictures; and every bad list of frames is refused before a file is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/bmp_fixture.h"
#include "support/bmp_pillow.h"
#include "support/flic_reference.h"
#include "support/headless_env.h"
#include "support/test_names.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using pwtest::corpus;
using pwtest::pwtool;
using pwtest::ToolRun;

// The frames of a flic as pwtool frames writes them, exact, in one folder, in order: PCX,
// which holds all 256 colours, where PNG keeps only the entries up to the last one shown.
std::vector<std::string> framesOf(const std::string& flic, const pwtest::TempFolder& tmp, const std::string& folder) {
    fs::create_directories(tmp.path() / folder);
    const ToolRun r = pwtool({"-q", "frames", flic, tmp.file(folder + "/%05d.pcx")}, tmp.path());
    EXPECT_EQ(r.status, 0) << flic << ": " << r.err;
    std::vector<std::string> frames;
    for (const auto& e : fs::directory_iterator(tmp.path() / folder)) frames.push_back(e.path().string());
    std::sort(frames.begin(), frames.end());
    return frames;
}

std::vector<uint8_t> bytesOf(const std::string& path) { return pwtest::flic::readFile(path); }

struct RealFlic {
    const char* name;
    const char* file;
    const char* out;         // written back in the variant the original's header gives
    int width, height;
    int frames;              // the header's count
    uintmax_t largestBytes;  // the original's size, where its authoring program wrote it
};

// The hopper files hold 8-bit colours in an FLC header under an .fli name, and no ring
// frame: nobody's authoring program wrote them, so their size is no bound here.
const RealFlic kRealFlics[] = {
    {"a fli", "flic/a.fli", "a.fli", 320, 200, 384, 102180},
    {"2422 flc", "flic/2422.flc", "2422.flc", 320, 200, 27, 14572},
    {"hopper fli", "flic/hopper.fli", "hopper.flc", 128, 128, 1, 0},
    {"hopper palette chunk second fli", "flic/hopper_palette_chunk_second.fli", "hopper2.flc", 128, 128, 1, 0},
};

class PwtoolFlicRoundTrip : public ::testing::TestWithParam<RealFlic> {};

TEST_P(PwtoolFlicRoundTrip, TheFramesWrittenBackDecodeAsTheOriginalsByTheKitAndFfmpeg) {
    PW_NEED_CORPUS();
    const RealFlic c = GetParam();
    pwtest::TempFolder tmp;
    const std::string original = corpus(c.file);
    const std::vector<std::string> frames = framesOf(original, tmp, "in");
    ASSERT_EQ(frames.size(), size_t(c.frames));
    std::vector<std::string> args = {"-q", "flic", tmp.file(c.out)};
    args.insert(args.end(), frames.begin(), frames.end());
    const ToolRun r = pwtool(args, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    if (c.largestBytes) {
        EXPECT_LE(fs::file_size(tmp.file(c.out)), c.largestBytes);
    }

    // The kit: every frame of the new file is the same exact picture, byte for byte.
    const std::vector<std::string> again = framesOf(tmp.file(c.out), tmp, "again");
    ASSERT_EQ(again.size(), frames.size());
    for (size_t k = 0; k < frames.size(); ++k) EXPECT_EQ(bytesOf(again[k]), bytesOf(frames[k])) << "frame " << k + 1;

    // ffmpeg, which decodes the ring frame too: the original's frames, then the first.
    if (!pwtest::flic::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    const auto want = pwtest::flic::ffmpegFrames(original, c.width, c.height, tmp.path().string());
    const auto got = pwtest::flic::ffmpegFrames(tmp.file(c.out), c.width, c.height, tmp.path().string());
    ASSERT_GE(want.size(), size_t(c.frames));
    ASSERT_EQ(got.size(), size_t(c.frames) + 1);
    for (size_t k = 0; k <= size_t(c.frames); ++k) {
        const auto& w = want[k < size_t(c.frames) ? k : 0];
        ASSERT_EQ(got[k].indices, w.indices) << "frame " << k + 1;
        EXPECT_TRUE(std::equal(w.palette, w.palette + 256, got[k].palette)) << "colours of frame " << k + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, PwtoolFlicRoundTrip, ::testing::ValuesIn(kRealFlics), pwtest::NameField{});

// An 8 x 4 picture of 8 bits with these two colours, index 1 in its first pixel.
std::string savePicture(const pwtest::TempFolder& tmp, const std::string& name, ColorTriple a, ColorTriple b,
                        int width = 8, int height = 4) {
    pwtest::BmpFixture bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.colors.assign(256, ColorTriple{0, 0, 0});
    bmp.colors[0] = a;
    bmp.colors[1] = b;
    bmp.pixels.assign(size_t(width * height), 0);
    bmp.pixels[0] = 1;
    const std::string path = tmp.file(name);
    pwtest::writeBytes(path, bmp.bytes());
    return path;
}

TEST(PwtoolFlic, AnFliTakesSixBitColoursOrRoundsThemWhenAskedAndNotesAnOddSize) {
    pwtest::TempFolder tmp;
    // 131 lies between the 6-bit colours 32 and 33, which widen to 129 and 133 (130 and
    // 134 repeating the top bits, 128 and 132 shifted).
    const std::string exact = savePicture(tmp, "exact.bmp", {0, 0, 0}, {129, 255, 4});
    const std::string inexact = savePicture(tmp, "inexact.bmp", {0, 0, 0}, {131, 255, 4});
    ToolRun r = pwtool({"flic", tmp.file("o.fli"), exact, inexact}, tmp.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(inexact + ": has colours that FLI's 6 bits cannot hold exactly"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(tmp.file("o.fli")));
    r = pwtool({"flic", tmp.file("o.fli"), "--round-colors", exact, inexact}, tmp.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("o.fli: warning: the colours of 1 frame (the first " + inexact + ") were rounded"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find(exact + ": warning"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("o.fli: warning: is 8 x 4; the programs of FLI's time expect 320 x 200"), std::string::npos)
        << r.err;
    // The same frames as FLC hold 8 bits, and no note on the size.
    r = pwtool({"flic", tmp.file("o.flc"), exact, inexact}, tmp.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// A colour is exact for FLI when its three channels are 6-bit values v widened one way,
// any of the ways programs widen them: v * 255 / 63, (v << 2) | (v >> 4) or v << 2. An
// exact frame goes in without --round-colors and keeps its v, which ffmpeg reads back
// (widened its own way, (v << 2) | (v >> 4)); channels widened different ways are not one
// colour, and need rounding.
struct SixBitCase {
    const char* name;
    ColorTriple given;
    bool exact;
    ColorTriple sixBit;  // what ffmpeg must read of an exact one, as 6-bit values
};

const SixBitCase kSixBitCases[] = {
    {"the kit's widening", {129, 255, 4}, true, {32, 63, 1}},
    {"top bits repeated", {130, 255, 4}, true, {32, 63, 1}},
    {"shifted", {128, 252, 4}, true, {32, 63, 1}},
    // The nearest of the kit's widenings to 252 is 62's (250): the shift says 63.
    {"shifted, at the top", {252, 252, 252}, true, {63, 63, 63}},
    {"channels widened different ways", {130, 129, 0}, false, {}},
    {"none of them", {131, 0, 0}, false, {}},
};

class PwtoolFlicSixBit : public ::testing::TestWithParam<SixBitCase> {};

TEST_P(PwtoolFlicSixBit, AColourIsExactWhenItsChannelsAreOneWideningOfSixBits) {
    const SixBitCase& c = GetParam();
    pwtest::TempFolder tmp;
    const std::string picture = savePicture(tmp, "p.bmp", {0, 0, 0}, c.given, 320, 200);
    const ToolRun r = pwtool({"flic", tmp.file("o.fli"), picture}, tmp.path());
    if (!c.exact) {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(picture + ": has colours that FLI's 6 bits cannot hold exactly"), std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(tmp.file("o.fli")));
        return;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    if (!pwtest::flic::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is missing";
    const auto frames = pwtest::flic::ffmpegFrames(tmp.file("o.fli"), 320, 200, tmp.path().string());
    ASSERT_FALSE(frames.empty());  // the picture, then the ring frame back to it
    const auto widen = [](uint8_t v) { return uint32_t((v << 2) | (v >> 4)); };
    const uint32_t expected = widen(c.sixBit.red) << 16 | widen(c.sixBit.green) << 8 | widen(c.sixBit.blue);
    EXPECT_EQ(frames[0].palette[1], expected) << std::hex << frames[0].palette[1] << " against " << expected;
}

INSTANTIATE_TEST_SUITE_P(Colours, PwtoolFlicSixBit, ::testing::ValuesIn(kSixBitCases), pwtest::NameField{});

// Rounding is told once for the whole flic, counting the frames it rounded and naming the
// first, and not at all with -q.
TEST(PwtoolFlic, RoundedFramesAreToldInOneLine) {
    pwtest::TempFolder tmp;
    const std::string exact = savePicture(tmp, "exact.bmp", {0, 0, 0}, {130, 255, 4}, 320, 200);
    const std::string first = savePicture(tmp, "first.bmp", {0, 0, 0}, {131, 0, 0}, 320, 200);
    const std::string second = savePicture(tmp, "second.bmp", {0, 0, 0}, {130, 129, 0}, 320, 200);
    ToolRun r = pwtool({"flic", "--round-colors", tmp.file("o.fli"), exact, first, exact, second}, tmp.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "pwtool: " + tmp.file("o.fli") + ": warning: the colours of 2 frames (the first " + first +
                         ") were rounded to the nearest 6-bit colours.\n");
    r = pwtool({"flic", "--round-colors", "-q", tmp.file("q.fli"), exact, first}, tmp.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// The header's speed: --delay in the variant's unit, 70 ms when none is given.
TEST(PwtoolFlic, TheDelayIsTheHeadersSpeedInTheVariantsUnit) {
    pwtest::TempFolder tmp;
    const std::string frame = savePicture(tmp, "f.bmp", {0, 0, 0}, {4, 8, 12});
    struct Case {
        const char* out;
        std::vector<std::string> delay;
        unsigned speed;
    };
    for (const Case& c : {Case{"d.flc", {}, 70}, Case{"d.fli", {}, 5}, Case{"e.flc", {"--delay", "1000"}, 1000},
                          Case{"e.fli", {"--delay", "1000"}, 70}}) {
        std::vector<std::string> args = {"-q", "flic", tmp.file(c.out), frame};
        args.insert(args.end(), c.delay.begin(), c.delay.end());
        ASSERT_EQ(pwtool(args, tmp.path()).status, 0) << c.out;
        const std::vector<uint8_t> b = bytesOf(tmp.file(c.out));
        ASSERT_GE(b.size(), 20u);
        const bool flc = std::string(c.out).ends_with(".flc");
        const unsigned speed = unsigned(b[16] | b[17] << 8) | (flc ? unsigned(b[18] | b[19] << 8) << 16 : 0u);
        EXPECT_EQ(speed, c.speed) << c.out;
    }
}

struct BadList {
    const char* name;
    std::vector<std::string> frames;  // names in the scratch folder; "" for none
    const char* named;                // the file the message names
    const char* says;
    int status = 1;                   // 2 for a command line that cannot be done
};

class PwtoolFlicRefuses : public ::testing::TestWithParam<BadList> {};

TEST_P(PwtoolFlicRefuses, WithAMessageNamingTheFrameAndLeavesNoFile) {
    const BadList c = GetParam();
    pwtest::TempFolder tmp;
    savePicture(tmp, "small.bmp", {0, 0, 0}, {4, 8, 12});
    savePicture(tmp, "wide.bmp", {0, 0, 0}, {4, 8, 12}, 9, 4);
    std::ofstream(tmp.file("notes.txt")) << "just text, nothing else here\n";
    // A BMP whose header asks for 30000 x 30000 pixels, far more than a frame may hold.
    std::vector<uint8_t> huge = bytesOf(tmp.file("small.bmp"));
    for (size_t at : {18u, 22u}) {
        huge[at] = 30000 & 255;
        huge[at + 1] = 30000 >> 8;
    }
    std::ofstream(tmp.file("huge.bmp"), std::ios::binary).write(reinterpret_cast<const char*>(huge.data()),
                                                                 std::streamsize(huge.size()));
    std::vector<std::string> args = {"flic", tmp.file("o.flc")};
    for (const std::string& f : c.frames) args.push_back(tmp.file(f));
    const ToolRun r = pwtool(args, tmp.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find("pwtool: " + tmp.file(c.named) + ": " + c.says), std::string::npos) << r.err;
    for (const auto& e : fs::directory_iterator(tmp.path()))
        EXPECT_TRUE(e.path().extension() == ".bmp" || e.path().extension() == ".txt") << e.path() << " left";
}

const BadList kBadLists[] = {
    {"frames of different sizes", {"small.bmp", "small.bmp", "wide.bmp"}, "wide.bmp", "is 9 x 4, but "},
    {"a frame that is not a picture", {"small.bmp", "notes.txt"}, "notes.txt", "not a BMP"},
    {"a frame that is missing", {"small.bmp", "missing.bmp"}, "missing.bmp", ""},
    {"a frame too large", {"huge.bmp", "small.bmp"}, "huge.bmp", ""},
    {"no frames", {}, "o.flc", "no frames given", 2},
};

INSTANTIATE_TEST_SUITE_P(Lists, PwtoolFlicRefuses, ::testing::ValuesIn(kBadLists), pwtest::NameField{});

// 65536 frames are refused before any is opened: the message names the one past the most.
TEST(PwtoolFlic, MoreFramesThanAFlicCountsAreRefused) {
    pwtest::TempFolder tmp;
    savePicture(tmp, "f.bmp", {0, 0, 0}, {4, 8, 12});
    // Short names, run from the scratch folder, keep the command line within the system's limit.
    const ToolRun r = pwtest::runShell("cd " + pwtest::shellQuoted(tmp.path().string()) + " && " + PW_TOOL +
                                           " flic o.flc $(yes f.bmp | head -n 65536)",
                                       tmp.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("pwtool: f.bmp: is frame 65536; a flic holds at most 65535 frames"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(tmp.file("o.flc")));
}

// A flic's GIF, made back into a flic, shows the same colours frame by frame: each GIF
// frame once under --delay (equal frames in a row are one GIF frame).
TEST(PwtoolFlic, AnAnimatedGifBecomesAFlicOfItsPictures) {
    PW_NEED_CORPUS();
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    const std::string flc = corpus("flic/2422.flc");
    ASSERT_EQ(pwtool({"convert", flc, tmp.file("a.gif")}, tmp.path()).status, 0);
    const ToolRun r = pwtool({"convert", tmp.file("a.gif"), tmp.file("b.flc"), "--delay", "100"}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    auto distinct = [](std::vector<pwtest::PillowPicture> pictures) {
        pictures.erase(std::unique(pictures.begin(), pictures.end(),
                                   [](const auto& a, const auto& b) { return a.rgb == b.rgb; }),
                       pictures.end());
        return pictures;
    };
    const auto want = distinct(pwtest::pillowDecode(framesOf(flc, tmp, "want")));
    const auto got = distinct(pwtest::pillowDecode(framesOf(tmp.file("b.flc"), tmp, "got")));
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        ASSERT_TRUE(got[k].ok && want[k].ok) << "frame " << k + 1;
        EXPECT_EQ(got[k].rgb, want[k].rgb) << "frame " << k + 1;
    }
}

// Pillow's frames of a GIF as it composes them, RGBA, one after the other.
std::vector<uint8_t> pillowGifFrames(const std::string& gif, const pwtest::TempFolder& tmp) {
    const std::string out = tmp.file("pillow.rgba");
    pwtest::runShell("/usr/bin/python3 -c 'import sys\nfrom PIL import Image, ImageSequence\n"
                     "open(sys.argv[2], \"wb\").write(b\"\".join(f.convert(\"RGBA\").tobytes()"
                     " for f in ImageSequence.Iterator(Image.open(sys.argv[1]))))' " +
                         pwtest::shellQuoted(gif) + " " + pwtest::shellQuoted(out),
                     tmp.path());
    return bytesOf(out);
}

struct GifSeed {
    const char* name;
    const char* file;
    int frames;        // the flic's frames at the GIF's own delays, each repeated
    unsigned speedMs;  // their greatest common delay
};

// Frames drawn with disposal to the background, to the frame before, cropped frames with
// local colour tables, interlaced rows (the GIF seeds of the fuzz target).
const GifSeed kGifSeeds[] = {
    {"disposal to the background", "seed-disposal-background.gif", 10, 10},
    {"restore and local palettes", "seed-local-palettes-restore.gif", 4, 50},
    {"cropped frames", "seed-cropped-frames.gif", 3, 70},
    {"interlaced", "seed-interlaced.gif", 1, 100},
};

class PwtoolGifToFlic : public ::testing::TestWithParam<GifSeed> {};

// Where Pillow's frame is opaque, the flic's frame shows its colour; a transparent pixel,
// which a flic cannot show, holds what the GIF's disposal left (its background colour).
TEST_P(PwtoolGifToFlic, EachFrameShowsWhatPillowComposesAndTheDelaysBecomeRepeats) {
    PW_NEED_PILLOW();
    const GifSeed c = GetParam();
    pwtest::TempFolder tmp;
    const std::string gif = std::string(PW_SOURCE_DIR) + "/tests/fuzz_finds/gif/" + c.file;
    ToolRun r = pwtool({"convert", gif, tmp.file("own.flc")}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> own = bytesOf(tmp.file("own.flc"));
    ASSERT_GE(own.size(), 20u);
    EXPECT_EQ(unsigned(own[6] | own[7] << 8), unsigned(c.frames));
    EXPECT_EQ(unsigned(own[16] | own[17] << 8), c.speedMs);
    r = pwtool({"convert", gif, tmp.file("once.flc"), "--delay", "100"}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<pwtest::PillowPicture> got = pwtest::pillowDecode(framesOf(tmp.file("once.flc"), tmp, "got"));
    const std::vector<uint8_t> want = pillowGifFrames(gif, tmp);
    ASSERT_FALSE(got.empty());
    const size_t pixels = size_t(got[0].width) * size_t(got[0].height);
    ASSERT_EQ(want.size(), got.size() * pixels * 4);
    for (size_t k = 0; k < got.size(); ++k) {
        size_t wrong = 0;
        for (size_t i = 0; i < pixels; ++i) {
            const uint8_t* w = want.data() + (k * pixels + i) * 4;
            wrong += w[3] == 255 && !std::equal(w, w + 3, got[k].rgb.data() + i * 3);
        }
        EXPECT_EQ(wrong, 0u) << "frame " << k + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PwtoolGifToFlic, ::testing::ValuesIn(kGifSeeds), pwtest::NameField{});

TEST(PwtoolFlic, AGifThatCannotBecomeAFlicIsRefusedAndLeavesNoFile) {
    pwtest::TempFolder tmp;
    // A 4 x 4 screen of two colours whose one frame starts at x = 2 and is 4 wide: refused
    // from its descriptor, before its pixels, which are never read.
    const std::vector<uint8_t> outside = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0,  // screen
                                          0, 0, 0, 255, 255, 255,                                // colours
                                          0x2C, 2, 0, 0, 0, 4, 0, 4, 0, 0,                       // frame
                                          2, 1, 0x44, 0, 0x3B};
    pwtest::writeBytes(tmp.file("outside.gif"), outside);
    std::ofstream(tmp.file("notes.gif")) << "just text, nothing else here\n";
    const struct {
        const char* in;
        const char* says;
    } cases[] = {{"outside.gif", "cannot be read as GIF: frame 1 lies outside the GIF's 4 x 4 screen"},
                 {"notes.gif", "cannot be read as GIF: "}};
    for (const auto& c : cases) {
        const ToolRun r = pwtool({"convert", tmp.file(c.in), tmp.file("o.flc")}, tmp.path());
        EXPECT_EQ(r.status, 1) << c.in;
        EXPECT_NE(r.err.find(tmp.file(c.in) + ": " + c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(tmp.file("o.flc"))) << c.in;
    }
}

}  // namespace
