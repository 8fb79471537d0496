// SPDX-License-Identifier: MIT
// A GIF as pwtool's input, checked against Pillow's reading of the same file: info tells
// its screen, frames, loop count and time; frames and convert write its frames as Pillow
// composes them; a flic made from it shows each frame within half its delay of the GIF's
// time; --delay and --loop reach the GIF written; and options that do not apply to the
// output are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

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

// What Pillow makes of a GIF: its screen, loop value (-1: no loop extension), each
// frame's duration in ms as it reads it, and each frame composed, RGBA.
struct PillowGif {
    bool ok = false;
    int width = 0, height = 0;
    long loop = -1;
    std::vector<long> durations;
    std::vector<std::vector<uint8_t>> rgba;
};

constexpr const char* kGifScript = R"(
import sys
from PIL import Image, ImageSequence
im = Image.open(sys.argv[1])
frames = [f.convert('RGBA').tobytes() for f in ImageSequence.Iterator(im)]
durations = [f.info.get('duration') or 0 for f in ImageSequence.Iterator(Image.open(sys.argv[1]))]
with open(sys.argv[2], 'wb') as o:
    o.write(b'%d %d %d %d\n' % (im.size[0], im.size[1], im.info.get('loop', -1), len(frames)))
    o.write((' '.join(str(int(d)) for d in durations) + '\n').encode())
    for f in frames:
        o.write(f)
)";

PillowGif pillowGif(const std::string& gif, const pwtest::TempFolder& tmp) {
    const std::string script = tmp.file("gif.py"), out = tmp.file("gif.out");
    std::ofstream(script) << kGifScript;
    pwtest::runShell("/usr/bin/python3 " + script + " " + pwtest::shellQuoted(gif) + " " + out, tmp.path());
    std::ifstream in(out, std::ios::binary);
    PillowGif g;
    size_t frames = 0;
    if (!(in >> g.width >> g.height >> g.loop >> frames)) return g;
    g.durations.resize(frames);
    for (long& d : g.durations) in >> d;
    in.get();
    const size_t bytes = size_t(g.width) * size_t(g.height) * 4;
    for (size_t k = 0; k < frames; ++k) {
        std::vector<uint8_t> f(bytes);
        in.read(reinterpret_cast<char*>(f.data()), std::streamsize(bytes));
        g.rgba.push_back(std::move(f));
    }
    g.ok = bool(in);
    return g;
}

// Where Pillow's frame is opaque, the picture shows its colour (a transparent pixel is
// what the GIF's disposal left, which a picture without transparency cannot show), each
// channel within slack.
size_t pixelsUnlike(const std::vector<uint8_t>& rgba, const pwtest::PillowPicture& picture, int slack = 0) {
    const auto near = [slack](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= slack; };
    size_t wrong = 0;
    for (size_t i = 0; i * 4 < rgba.size() && i * 3 < picture.rgb.size(); ++i)
        wrong += rgba[i * 4 + 3] == 255 && !std::equal(&rgba[i * 4], &rgba[i * 4] + 3, &picture.rgb[i * 3], near);
    return wrong;
}

// The frames of a file as pwtool frames writes them, in order.
std::vector<std::string> framesOf(const std::string& file, const pwtest::TempFolder& tmp, const std::string& folder,
                                  const char* ext = "pcx") {
    fs::create_directories(tmp.path() / folder);
    const ToolRun r = pwtool({"-q", "frames", file, tmp.file(folder + "/%05d." + ext)}, tmp.path());
    EXPECT_EQ(r.status, 0) << file << ": " << r.err;
    std::vector<std::string> frames;
    for (const auto& e : fs::directory_iterator(tmp.path() / folder)) frames.push_back(e.path().string());
    std::sort(frames.begin(), frames.end());
    return frames;
}

// A GIF that Pillow writes: 8 x 8 frames, each of its own colour, at the delays given.
std::string madeGif(const pwtest::TempFolder& tmp, const std::string& name, const std::string& delays, int loop) {
    const std::string gif = tmp.file(name);
    pwtest::runShell("/usr/bin/python3 -c 'import sys\nfrom PIL import Image\nd = [" + delays +
                         "]\nfr = [Image.new(\"RGB\", (8, 8), (k * 9 % 256, 255 - k * 5 % 256, k * 31 % 256))"
                         " for k in range(len(d))]\nfr[0].save(sys.argv[1], save_all=True, append_images=fr[1:],"
                         " duration=d, loop=" +
                         std::to_string(loop) + ")' " + pwtest::shellQuoted(gif),
                     tmp.path());
    return gif;
}

// The flic header's frames and its speed in ms.
struct FlicHeader {
    unsigned frames = 0;
    double speedMs = 0;
};

FlicHeader headerOf(const std::string& flic) {
    const std::vector<uint8_t> b = pwtest::flic::readFile(flic);
    if (b.size() < 128) return {};
    const unsigned type = b[4] | b[5] << 8;
    const uint32_t speed = b[16] | b[17] << 8 | b[18] << 16 | uint32_t{b[19]} << 24;
    return {unsigned(b[6] | b[7] << 8), type == 0xAF11 ? (speed & 0xFFFF) * 1000.0 / 70 : double(speed)};
}

// Each GIF frame is first shown by the flic frame whose start lies within half its delay
// of the GIF's start of it. An FLI's colours are the nearest of 6 bits.
void expectTimesKept(const std::string& gif, const std::string& flic, const pwtest::TempFolder& tmp) {
    const int slack = flic.ends_with(".fli") ? 3 : 0;
    const PillowGif want = pillowGif(gif, tmp);
    ASSERT_TRUE(want.ok) << gif;
    const FlicHeader header = headerOf(flic);
    const std::vector<pwtest::PillowPicture> got = pwtest::pillowDecode(framesOf(flic, tmp, "flic"));
    ASSERT_EQ(got.size(), header.frames);
    double gifAt = 0;
    size_t j = 0;
    for (size_t k = 0; k < want.rgba.size(); ++k) {
        // A flic frame that still shows the frame before is passed over.
        while (j < got.size() && pixelsUnlike(want.rgba[k], got[j], slack) != 0) ++j;
        ASSERT_LT(j, got.size()) << "GIF frame " << k + 1 << " is not shown";
        const double delay = double(want.durations[k] ? want.durations[k] : 100);
        EXPECT_LE(std::abs(double(j) * header.speedMs - gifAt), delay / 2 + 1e-9)
            << "GIF frame " << k + 1 << " starts at " << gifAt << " ms, the flic's at " << double(j) * header.speedMs;
        gifAt += delay;
    }
    EXPECT_LE(std::abs(double(got.size()) * header.speedMs - gifAt), double(want.durations.back()) / 2 + 1e-9)
        << "the flic ends at " << double(got.size()) * header.speedMs << " ms, the GIF at " << gifAt;
}

struct RoundTrip {
    const char* name;
    const char* flic;  // made into a GIF by pwtool; null: the GIF is Pillow's, of delays
    const char* delays;
    const char* out;
};

const RoundTrip kRoundTrips[] = {
    {"a fli back as fli", "flic/a.fli", nullptr, "b.fli"},
    {"a fli as flc", "flic/a.fli", nullptr, "b.flc"},
    {"2422 flc back as flc", "flic/2422.flc", nullptr, "b.flc"},
    {"2422 flc as fli", "flic/2422.flc", nullptr, "b.fli"},
    {"70 and 80 ms in turn", nullptr, "70, 80, 70, 80, 70, 80, 70, 80, 70, 80, 70, 80", "b.flc"},
    {"rising delays", nullptr, "20, 40, 60, 80, 100, 120", "b.flc"},
};

class PwtoolGifRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PwtoolGifRoundTrip, TheFlicShowsEveryFrameWithinHalfItsDelayOfTheGifsTime) {
    PW_NEED_PILLOW();
    const RoundTrip& c = GetParam();
    pwtest::TempFolder tmp;
    std::string gif = tmp.file("a.gif");
    if (c.flic) {
        PW_NEED_CORPUS();
        ASSERT_EQ(pwtool({"convert", corpus(c.flic), gif}, tmp.path()).status, 0);
    } else {
        gif = madeGif(tmp, "a.gif", c.delays, 0);
    }
    std::vector<std::string> args = {"convert", gif, tmp.file(c.out)};
    // FLI's 6-bit colours: the nearest of each.
    if (std::string(c.out).ends_with(".fli")) args.push_back("--round-colors");
    const ToolRun r = pwtool(args, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("no one flic speed"), std::string::npos) << r.err;
    const PillowGif source = pillowGif(gif, tmp);
    // Never the repeats of a small common step: at most twice what the time holds at
    // the shortest delay.
    long total = 0, shortest = source.durations.at(0);
    for (const long d : source.durations) total += d, shortest = std::min(shortest, d);
    EXPECT_LE(headerOf(tmp.file(c.out)).frames, 2 * ((total + shortest - 1) / shortest));
    expectTimesKept(gif, tmp.file(c.out), tmp);
}

INSTANTIATE_TEST_SUITE_P(Gifs, PwtoolGifRoundTrip, ::testing::ValuesIn(kRoundTrips), pwtest::NameField{});

TEST(PwtoolGifTiming, AlternatingDelaysOf70And80MsBecomeOneFrameEachAt75Ms) {
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    const std::string gif = madeGif(tmp, "a.gif", "70, 80, 70, 80, 70, 80, 70, 80", 0);
    ASSERT_EQ(pwtool({"convert", gif, tmp.file("b.flc")}, tmp.path()).status, 0);
    const FlicHeader header = headerOf(tmp.file("b.flc"));
    EXPECT_EQ(header.frames, 8u);
    EXPECT_EQ(header.speedMs, 75.0);
}

TEST(PwtoolGifTiming, WhenNoSpeedKeepsTheTimesOneLineSaysSoAndTheNearestIsUsed) {
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    // Two frames of 10 ms: a tick of FLI (1/70 s) is longer than half of either.
    const std::string gif = madeGif(tmp, "a.gif", "10, 10", 0);
    const ToolRun r = pwtool({"convert", gif, tmp.file("b.fli"), "--round-colors"}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string line = "pwtool: " + gif +
                             ": no one flic speed keeps every frame's start within half its delay; the nearest, 14 ms "
                             "a frame, is used.\n";
    EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find(line, 1), std::string::npos) << r.err;
    EXPECT_EQ(headerOf(tmp.file("b.fli")).frames, 2u);
}

struct TimesAndLoops {
    const char* name;
    const char* input;  // a corpus file, or "made": a GIF of 5 frames of 60 ms, loop value 2
    std::vector<std::string> options;
    long totalMs;  // the durations' sum, as Pillow reads them
    long loop;     // Pillow's loop value; -1: no loop extension (plays once)
};

const TimesAndLoops kTimesAndLoops[] = {
    {"a flic slowed", "flic/2422.flc", {"--delay", "200"}, 27 * 200, 0},
    {"a flic played three times", "flic/2422.flc", {"--loop", "3", "--delay", "50"}, 27 * 50, 2},
    {"a flic played once", "flic/2422.flc", {"--loop", "1", "--delay", "100"}, 2700, -1},
    {"a gif kept", "made", {}, 5 * 60, 2},
    {"a gif slowed", "made", {"--delay", "120"}, 5 * 120, 2},
    {"a gif played for ever", "made", {"--loop", "0"}, 5 * 60, 0},
    {"a gif played four times", "made", {"--loop", "4"}, 5 * 60, 3},
    {"a picture for a while", "bmp/g/pal8.bmp", {"--delay", "1500", "--loop", "2"}, 1500, 1},
};

class PwtoolGifOutput : public ::testing::TestWithParam<TimesAndLoops> {};

TEST_P(PwtoolGifOutput, DelayAndLoopAreWhatPillowReadsBack) {
    PW_NEED_PILLOW();
    const TimesAndLoops& c = GetParam();
    pwtest::TempFolder tmp;
    const bool made = std::string(c.input) == "made";
    if (!made) PW_NEED_CORPUS();
    const std::string in = made ? madeGif(tmp, "in.gif", "60, 60, 60, 60, 60", 2) : corpus(c.input);
    std::vector<std::string> args = {"convert", in, tmp.file("out.gif")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun r = pwtool(args, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const PillowGif got = pillowGif(tmp.file("out.gif"), tmp);
    ASSERT_TRUE(got.ok);
    long total = 0;
    for (const long d : got.durations) total += d;
    EXPECT_EQ(total, c.totalMs);
    EXPECT_EQ(got.loop, c.loop);
}

INSTANTIATE_TEST_SUITE_P(Options, PwtoolGifOutput, ::testing::ValuesIn(kTimesAndLoops), pwtest::NameField{});

struct Refusal {
    const char* name;
    std::vector<std::string> args;  // "IN" stands for a GIF, "OUT" for the output's folder
    const char* says;
};

const Refusal kRefusals[] = {
    {"delay for a picture", {"convert", "IN", "OUT/x.png", "--delay", "100"}, "--delay applies to an animation's frames"},
    {"loop for a picture", {"convert", "IN", "OUT/x.bmp", "--loop", "2"}, "--loop applies to GIF outputs"},
    {"loop for a flic", {"convert", "IN", "OUT/x.flc", "--loop", "2"}, "--loop applies to GIF outputs"},
    {"round colors for a picture", {"convert", "IN", "OUT/x.pcx", "--round-colors"}, "--round-colors applies to FLI"},
    {"round colors for an flc", {"convert", "IN", "OUT/x.flc", "--round-colors"}, "--round-colors applies to FLI"},
    {"frame for a flic", {"convert", "IN", "OUT/x.flc", "--frame", "2"}, "--frame does not apply to a flic"},
    {"frame for a gif's gif", {"convert", "IN", "OUT/x.gif", "--frame", "2"}, "--frame does not apply to a GIF's GIF"},
    {"fit for a flic", {"convert", "IN", "OUT/x.fli", "--fit"}, "--fit and --colors write BMP or PCX"},
    {"fit of a gif", {"convert", "IN", "OUT/x.bmp", "--colors", "16"}, "--fit and --colors do not apply to a GIF"},
    {"fit of a gif's frames", {"frames", "IN", "OUT/%d.bmp", "--fit"}, "--fit and --colors do not apply to a GIF"},
    {"delay for a batch of pictures", {"convert", "IN", "-o", "OUT", "--delay", "100"}, "--delay applies to"},
    {"loop for a batch of pictures", {"convert", "IN", "-o", "OUT", "--format", "bmp", "--loop", "0"}, "--loop applies"},
};

class PwtoolGifRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(PwtoolGifRefusal, AnOptionThatDoesNotApplyIsAUsageErrorAndWritesNothing) {
    PW_NEED_PILLOW();
    const Refusal& c = GetParam();
    pwtest::TempFolder tmp;
    const std::string gif = madeGif(tmp, "in.gif", "60, 70, 80", 0);
    fs::create_directories(tmp.path() / "out");
    std::vector<std::string> args;
    for (std::string a : c.args) {
        if (a == "IN") a = gif;
        if (a.starts_with("OUT")) a.replace(0, 3, tmp.file("out"));
        args.push_back(a);
    }
    const ToolRun r = pwtool(args, tmp.path());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.rfind(std::string("pwtool: ") + c.says, 0), 0u) << r.err;
    EXPECT_TRUE(fs::is_empty(tmp.path() / "out"));
}

INSTANTIATE_TEST_SUITE_P(Options, PwtoolGifRefusal, ::testing::ValuesIn(kRefusals), pwtest::NameField{});

struct SeedGif {
    const char* name;
    const char* file;
};

// Disposal to the background and to the frame before, cropped frames with local colour
// tables, interlaced rows, no loop extension (the GIF seeds of the fuzz target).
const SeedGif kSeedGifs[] = {
    {"disposal to the background", "seed-disposal-background.gif"},
    {"restore and local palettes", "seed-local-palettes-restore.gif"},
    {"cropped frames", "seed-cropped-frames.gif"},
    {"interlaced without a loop", "seed-interlaced.gif"},
};

class PwtoolGifInput : public ::testing::TestWithParam<SeedGif> {};

TEST_P(PwtoolGifInput, InfoTellsWhatPillowReads) {
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    const std::string gif = std::string(PW_SOURCE_DIR) + "/tests/fuzz_finds/gif/" + GetParam().file;
    const PillowGif want = pillowGif(gif, tmp);
    ASSERT_TRUE(want.ok);
    long total = 0;
    for (const long d : want.durations) total += d ? d : 100;  // shown for a tenth of a second
    const long loops = want.loop < 0 ? 1 : want.loop == 0 ? 0 : want.loop + 1;
    const ToolRun json = pwtool({"info", "--json", gif}, tmp.path());
    ASSERT_EQ(json.status, 0) << json.err;
    std::ostringstream expected;
    expected << "{\"name\": \"" << gif << "\", \"format\": \"gif\", \"width\": " << want.width
             << ", \"height\": " << want.height << ", \"frames\": " << want.rgba.size() << ", \"loops\": " << loops
             << ", \"total_ms\": " << total << "}\n";
    EXPECT_EQ(json.out, expected.str());
    const ToolRun text = pwtool({"info", gif}, tmp.path());
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string plays = loops == 0 ? "loops forever" : loops == 1 ? "plays once" : "plays " + std::to_string(loops) + " times";
    EXPECT_EQ(text.out, fs::path(gif).filename().string() + "\n" + std::to_string(want.width) + "x" +
                            std::to_string(want.height) + " pixels (screen)\n" + std::to_string(want.rgba.size()) +
                            (want.rgba.size() == 1 ? " frame\n" : " frames\n") + plays + "\ntotal time " +
                            std::to_string(total) + " ms\n");
}

TEST_P(PwtoolGifInput, FramesAndConvertWriteEachFrameAsPillowComposesIt) {
    PW_NEED_PILLOW();
    pwtest::TempFolder tmp;
    const std::string gif = std::string(PW_SOURCE_DIR) + "/tests/fuzz_finds/gif/" + GetParam().file;
    const PillowGif want = pillowGif(gif, tmp);
    ASSERT_TRUE(want.ok);
    const std::vector<pwtest::PillowPicture> frames = pwtest::pillowDecode(framesOf(gif, tmp, "png", "png"));
    ASSERT_EQ(frames.size(), want.rgba.size());
    for (size_t k = 0; k < frames.size(); ++k) {
        ASSERT_TRUE(frames[k].ok) << "frame " << k + 1;
        EXPECT_EQ(frames[k].width, want.width);
        EXPECT_EQ(pixelsUnlike(want.rgba[k], frames[k]), 0u) << "frame " << k + 1;
    }
    // convert writes the first frame, or --frame N, in each picture format.
    const size_t last = want.rgba.size();
    for (const char* ext : {"bmp", "pcx", "png"}) {
        const std::string first = tmp.file(std::string("first.") + ext), lastOne = tmp.file(std::string("last.") + ext);
        ASSERT_EQ(pwtool({"convert", gif, first}, tmp.path()).status, 0) << ext;
        ASSERT_EQ(pwtool({"convert", gif, lastOne, "--frame", std::to_string(last)}, tmp.path()).status, 0) << ext;
        const std::vector<pwtest::PillowPicture> got = pwtest::pillowDecode({first, lastOne});
        EXPECT_EQ(pixelsUnlike(want.rgba[0], got[0]), 0u) << ext << ": the first frame";
        EXPECT_EQ(pixelsUnlike(want.rgba[last - 1], got[1]), 0u) << ext << ": frame " << last;
    }
    const ToolRun past = pwtool({"convert", gif, tmp.file("past.png"), "--frame", std::to_string(last + 1)}, tmp.path());
    EXPECT_EQ(past.status, 1);
    EXPECT_EQ(past.err, "pwtool: " + gif + ": --frame " + std::to_string(last + 1) +
                            " is past the last frame; the file has " + std::to_string(last) +
                            (last == 1 ? " frame.\n" : " frames.\n"));
    EXPECT_FALSE(fs::exists(tmp.file("past.png")));
}

INSTANTIATE_TEST_SUITE_P(Seeds, PwtoolGifInput, ::testing::ValuesIn(kSeedGifs), pwtest::NameField{});

// A GIF of 1 x 1 frames, each with its delay in hundredths.
void writeManyFrames(const std::string& path, size_t frames, uint16_t hundredths) {
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    for (size_t k = 0; k < frames; ++k) {
        const uint8_t frame[] = {0x21, 0xF9, 4, 0, uint8_t(hundredths), uint8_t(hundredths >> 8), 0, 0,
                                 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0};
        b.insert(b.end(), frame, frame + sizeof frame);
    }
    b.push_back(0x3B);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A GIF of 1 x 1 frames of white on a black screen of width x height: each at (x, y)
// with its delay in hundredths.
struct Dot {
    uint16_t x, y, hundredths;
};
void writeDots(const std::string& path, uint16_t width, uint16_t height, const std::vector<Dot>& dots) {
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                              uint8_t(height >> 8), 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    for (const Dot& d : dots) {
        const uint8_t frame[] = {0x21, 0xF9, 4, 0, uint8_t(d.hundredths), uint8_t(d.hundredths >> 8), 0, 0, 0x2C,
                                 uint8_t(d.x), uint8_t(d.x >> 8), uint8_t(d.y), uint8_t(d.y >> 8), 1, 0, 1, 0, 0,
                                 2, 2, 0x4C, 1, 0};  // codes: clear, 1 (white), end
        b.insert(b.end(), frame, frame + sizeof frame);
    }
    b.push_back(0x3B);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A frame held for minutes on a large screen is shown again by empty flic frames: the
// flic's frames after the first two are 16 bytes each, and none is compared whole.
TEST(PwtoolGifBombs, AFrameHeldLongOnALargeScreenIsRepeatedByEmptyFrames) {
    pwtest::TempFolder tmp;
    writeDots(tmp.file("held.gif"), 2048, 2048, {{0, 0, 65534}, {5, 5, 1}});
    const ToolRun r = pwtool({"-q", "convert", tmp.file("held.gif"), tmp.file("held.flc")}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const FlicHeader header = headerOf(tmp.file("held.flc"));
    ASSERT_GT(header.frames, 1000u);
    const std::vector<uint8_t> b = pwtest::flic::readFile(tmp.file("held.flc"));
    size_t at = 128, empty = 0;
    for (uint32_t k = 0; k < header.frames && at + 16 <= b.size(); ++k) {
        const uint32_t size = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
        empty += size == 16;
        at += size;
    }
    EXPECT_EQ(empty, header.frames - 2) << "frames that change nothing, of " << header.frames;
}

// Thousands of tiny frames on a large screen would compose the whole screen for each:
// past 16 Gpx in all the GIF is refused before any frame is decoded.
TEST(PwtoolGifBombs, FramesComposingMoreThanTheLimitAreRefusedWithTheFigures) {
    pwtest::TempFolder tmp;
    writeDots(tmp.file("many.gif"), 1024, 1024, std::vector<Dot>(16385, Dot{3, 3, 2}));
    const ToolRun r = pwtool({"convert", tmp.file("many.gif"), tmp.file("many.flc")}, tmp.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pwtool: " + tmp.file("many.gif") +
                         ": its 16385 frames on a 1024 x 1024 screen compose more than 16 Gpx in all; a flic is "
                         "made from an animated GIF.\n")
        << r.err;
    EXPECT_FALSE(fs::exists(tmp.file("many.flc")));
}

TEST(PwtoolGifFrames, AGifOf65535FramesBecomesAFlicOfAsManyAndOneMoreIsRefusedByEveryCommand) {
    pwtest::TempFolder tmp;
    writeManyFrames(tmp.file("most.gif"), 65535, 5);
    ToolRun r = pwtool({"-q", "convert", tmp.file("most.gif"), tmp.file("most.flc")}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(headerOf(tmp.file("most.flc")).frames, 65535u);
    EXPECT_EQ(headerOf(tmp.file("most.flc")).speedMs, 50.0);
    writeManyFrames(tmp.file("over.gif"), 65536, 5);
    const std::string over = tmp.file("over.gif");
    fs::create_directories(tmp.path() / "out");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", over}, {"frames", over, tmp.file("out/%d.png")},
          {"convert", over, tmp.file("out/x.png")}, {"convert", over, tmp.file("out/x.gif")},
          {"convert", over, tmp.file("out/x.flc")}, {"thumbnail", over, tmp.file("out/t.png")}}) {
        r = pwtool(args, tmp.path());
        EXPECT_EQ(r.status, 1) << args[0] << " " << args.back();
        EXPECT_EQ(r.err.rfind("pwtool: " + over + ": cannot be read as GIF: 65536 frames is over the limit of 65535", 0),
                  0u)
            << r.err;
    }
    EXPECT_TRUE(fs::is_empty(tmp.path() / "out"));
}

}  // namespace
