// SPDX-License-Identifier: MIT
// pwtool as users run it: what it prints, what it writes, and how it refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/test_hooks.h"
#include "support/bmp_fixture.h"
#include "support/flic_writer.h"
#include "support/program_env.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using pwtest::corpus;
using pwtest::pwtool;
using pwtest::shellQuoted;
using pwtest::ToolRun;

// Every clock reading lies the longest delay after the last, so frames do not wait.
void noFrameDelay() {
    // The counter lives in the closure, so readings run 0xFFFF, 0x1FFFE and so on. After 65537 of
    // them it stands at 0xFFFFFFFF and the next wraps to 0xFFFE, which as an unsigned difference
    // is still 0xFFFF.
    platform::setTickSource([t = DWORD{0}]() mutable { return t += 0xFFFF; });
}

// What the headless program writes: Open the file from the menu, step to a frame, Make.
std::vector<uint8_t> programWrites(const std::string& in, UINT open, int frame, UINT make,
                                   int depth, const std::string& out) {
    // Each call starts a program of its own, so the frames stepped through in one comparison do
    // not carry over into the next.
    pwtest::Program program(depth, false, 640, 480);
    noFrameDelay();
    // The answer is laid ready before the command that asks for it; the same order holds for the
    // output name and Make below.
    program.screen().answerDialog(in);
    program.command(open);
    // Open already shows frame 1, so frame 7 takes six Frame commands and frame 1 takes none.
    for (int k = 1; k < frame; ++k) program.command(kCmdFlicFrame);
    program.screen().answerDialog(out);
    program.command(make);
    return pwtest::readBytes(out);
}

// A flic whose header counts 5 frames, of which the file holds 2 (black, then a picture
// of index 1), and one frame chunk cut short.
void saveShortFlic(const std::string& path) {
    using namespace pwtest::flic;
    // The chunk is built whole and then cut, so its size field still promises more than the file
    // holds. A flic's frame chunk starts with a 16-byte header, so 10 bytes end inside that
    // header.
    Bytes cut = frame({chunk(15, solidByteRun(8, 4, 2))});
    cut.resize(10);
    // The two whole frames are followed by the stump. Three numbers are then in play: 5 in the
    // header, 3 chunks begun, 2 frames that can be shown; the messages tested below name 5 and 2.
    save(path, file(header(kFli, 5, 8, 4, 5), {frame({chunk(13, {})}), frame({chunk(15, solidByteRun(8, 4, 1))}), cut}));
}

TEST(Pwtool, InfoPrintsTheInfoBoxAndNamesWhatItCannotRead) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    std::ofstream(tmp.file("notes.txt")) << "just text, nothing else here\n";
    // Good and bad inputs alternate, so the test also shows that a refused file does not keep the
    // files after it from being told.
    ToolRun r = pwtool({"info", corpus("bmp/g/pal8.bmp"), tmp.file("notes.txt"), corpus("flic/a.fli"),
                    tmp.file("missing.bmp"), corpus("pcx/odd_stride.pcx")},
                   tmp.path());
    // One refused input is enough for status 1, even though the other files are printed in full.
    EXPECT_EQ(r.status, 1);
    // Only the readable files appear here, with an empty line between them and none after the
    // last. The time of a.fli follows from a delay of 5 units of 1/70 s: 5 / 70 s is 71.43 ms, and
    // 384 frames of it make 27.429 s.
    EXPECT_EQ(r.out,
              "pal8.bmp\n127x64 pixels\n8 bits a pixel, compression: none\n252 colors\n\n"
              "a.fli\n320x200 pixels\n8 bits a pixel, compression: run-length and delta\n384 frames\n"
              "71.43 ms a frame, 27.429 s in all\n\n"
              "odd_stride.pcx\n371x150 pixels\n8 bits a pixel, compression: run-length\n256 colors\n");
    EXPECT_NE(r.err.find(tmp.file("notes.txt") + ": not a BMP, PCX, PNG, GIF, FLI or FLC file"), std::string::npos) << r.err;
    // Only the name and the colon are checked, not the reason after them.
    EXPECT_NE(r.err.find(tmp.file("missing.bmp") + ": "), std::string::npos) << r.err;
    // Told by content, not by name.
    fs::copy_file(corpus("pcx/odd_stride.pcx"), tmp.file("looks.bmp"));
    // The name says BMP but the bytes are PCX, so the PCX facts must come out, under the title
    // looks.bmp.
    r = pwtool({"info", tmp.file("looks.bmp")}, tmp.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "looks.bmp\n371x150 pixels\n8 bits a pixel, compression: run-length\n256 colors\n");
}

// info tells what the header stores (bits a pixel, compression), one frame as "1 frame",
// and an animation's speed and whole time from its header's unit (1/70 s for FLI, ms for
// FLC); --json gives the same facts as numbers.
TEST(Pwtool, InfoTellsTheDepthTheCompressionTheFramesAndTheTime) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    using namespace pwtest::flic;
    // A delay of 7 in an FLI is 7/70 s, thus 100 ms; with one frame the whole time is the same 0.1
    // s.
    save(tmp.file("one.fli"), file(header(kFli, 1, 8, 4, 7), {frame({chunk(15, solidByteRun(8, 4, 1))})}));
    // A delay of 40 in an FLC is 40 ms, so three frames take 120 ms. The last two frames hold no
    // chunks, yet they count.
    save(tmp.file("three.flc"), file(header(kFlc, 3, 8, 4, 40), {frame({chunk(15, solidByteRun(8, 4, 1))}),
                                                                   frame({}), frame({})}));
    // For pictures with a palette the colors are the entries the file has, such as 12 at 4 bits,
    // not the 16 that the depth allows. Without a palette they follow from the depth: 2^16 is
    // 65536 and 2^24 is 16777216.
    const struct {
        std::string path;
        const char* lines;  // after the title and the size
        const char* json;   // after the size
    } cases[] = {
        {tmp.file("one.fli"), "8 bits a pixel, compression: run-length and delta\n1 frame\n100 ms a frame, 0.1 s in all\n",
         "\"bits_per_pixel\": 8, \"compression\": \"run-length and delta\", \"frames\": 1, \"delay_ms\": 100, "
         "\"total_ms\": 100}"},
        {tmp.file("three.flc"), "8 bits a pixel, compression: run-length and delta\n3 frames\n40 ms a frame, 0.12 s in all\n",
         "\"bits_per_pixel\": 8, \"compression\": \"run-length and delta\", \"frames\": 3, \"delay_ms\": 40, "
         "\"total_ms\": 120}"},
        {corpus("bmp/g/pal4rle.bmp"), "4 bits a pixel, compression: RLE4\n12 colors\n",
         "\"bits_per_pixel\": 4, \"compression\": \"RLE4\", \"colors\": 12}"},
        {corpus("bmp/g/pal8rle.bmp"), "8 bits a pixel, compression: RLE8\n252 colors\n",
         "\"bits_per_pixel\": 8, \"compression\": \"RLE8\", \"colors\": 252}"},
        {corpus("bmp/g/rgb16-565.bmp"), "16 bits a pixel, compression: bit fields\n65536 colors\n",
         "\"bits_per_pixel\": 16, \"compression\": \"bit fields\", \"colors\": 65536}"},
        {corpus("bmp/g/rgb24.bmp"), "24 bits a pixel, compression: none\n16777216 colors\n",
         "\"bits_per_pixel\": 24, \"compression\": \"none\", \"colors\": 16777216}"},
    };
    for (const auto& c : cases) {
        const std::string title = c.path.substr(c.path.rfind('/') + 1);
        ToolRun r = pwtool({"info", c.path}, tmp.path());
        EXPECT_EQ(r.status, 0) << c.path << ": " << r.err;
        // This must stop the test when the size line is missing: the offset taken from the find
        // below would otherwise wrap round and cut the text at a meaningless place.
        ASSERT_NE(r.out.find(" pixels\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(0, title.size() + 1), title + "\n");
        // The 8 is the length of " pixels\n", so the comparison starts at the line after the size
        // and runs to the end of the output; an extra line fails it.
        EXPECT_EQ(r.out.substr(r.out.find(" pixels\n") + 8), c.lines) << c.path;
        r = pwtool({"info", "--json", c.path}, tmp.path());
        EXPECT_EQ(r.status, 0) << c.path << ": " << r.err;
        ASSERT_NE(r.out.find("\"height\": "), std::string::npos) << r.out;
        // Skips to the first comma after the height's value and then past the comma and its space,
        // so that what is left starts at bits_per_pixel.
        const std::string after = r.out.substr(r.out.find(", ", r.out.find("\"height\": ")) + 2);
        EXPECT_EQ(after, std::string(c.json) + "\n") << c.path;
    }
}

TEST(Pwtool, InputsAreTakenExactlyAsNamedWithoutTheOpenDialogsExtension) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    // A name without a dot, beside the name that the Open dialog would make of it.
    fs::copy_file(corpus("pcx/odd_stride.pcx"), tmp.file("picture"));
    // Here shot holds a PCX and shot.PCX a BMP of another size. If an extension were added to the
    // name, the 127x64 picture would be told instead of the 371x150 one; picture has no such
    // neighbour, so there the file would not be found.
    fs::copy_file(corpus("pcx/odd_stride.pcx"), tmp.file("shot"));
    fs::copy_file(corpus("bmp/g/pal8.bmp"), tmp.file("shot.PCX"));
    // The same picture converted under its full name is the measure for both names without a dot.
    ASSERT_EQ(pwtool({"convert", corpus("pcx/odd_stride.pcx"), tmp.file("expected.bmp")}, tmp.path()).status, 0);
    for (const char* name : {"picture", "shot"}) {
        ToolRun r = pwtool({"info", tmp.file(name)}, tmp.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(name) + "\n371x150 pixels\n8 bits a pixel, compression: run-length\n256 colors\n");
        r = pwtool({"convert", tmp.file(name), tmp.file("out.bmp")}, tmp.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(pwtest::readBytes(tmp.file("out.bmp")), pwtest::readBytes(tmp.file("expected.bmp"))) << name;
    }
}

// Inputs that give their bytes once: a FIFO and a pipe behind /dev/stdin. Before each
// was read once to tell its format and again to decode it, which waited for ever.
TEST(Pwtool, AFifoOrAPipeIsReadOnceAndGivesWhatTheFileGives) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    ASSERT_EQ(mkfifo(tmp.file("fifo").c_str(), 0600), 0);
    // timeout only keeps a fault from stopping the suite.
    const std::string fifo = tmp.file("fifo");
    for (const char* source : {"pcx/odd_stride.pcx", "flic/2422.flc", "bmp/g/pal4.bmp"}) {
        const std::string file = shellQuoted(corpus(source));
        ToolRun direct = pwtool({"info", corpus(source)}, tmp.path());
        ASSERT_EQ(direct.status, 0) << direct.err;
        // Everything from the first line's end on; the title line is left out because it shows the
        // input's own name, which is fifo in the next run.
        const std::string body = direct.out.substr(direct.out.find('\n'));
        // The writer runs in the background because opening a FIFO to write waits until a reader
        // opens it; in the foreground pwtool would never start. The text ends in timeout 60, which
        // thus runs pwtool itself, and a run that hangs comes back with a status other than 0.
        ToolRun r = pwtool({"info", fifo}, tmp.path(), "", "cat " + file + " > " + shellQuoted(fifo) + " & timeout 60");
        EXPECT_EQ(r.status, 0) << source << ": " << r.err;
        EXPECT_EQ(r.out, "fifo" + body) << source;
        ASSERT_EQ(pwtool({"convert", corpus(source), tmp.file("named.png")}, tmp.path()).status, 0);
        // pwtool is the last command of the pipeline, so the status is its own (through timeout)
        // and not that of cat.
        r = pwtool({"convert", "/dev/stdin", tmp.file("piped.png")}, tmp.path(), "", "cat " + file + " | timeout 60");
        EXPECT_EQ(r.status, 0) << source << ": " << r.err;
        EXPECT_EQ(pwtest::readBytes(tmp.file("piped.png")), pwtest::readBytes(tmp.file("named.png"))) << source;
    }
}

// The window's Open refuses such a picture and keeps the one before; info has none to tell.
TEST(Pwtool, InfoRefusesAPictureTheWindowCannotShow) {
    pwtest::TempFolder tmp;
    pwtest::BmpFixture masks;  // 16 bits a pixel, with colour masks that are all 0
    masks.width = 5;
    masks.height = 3;
    masks.bitsPerPixel = 16;
    masks.compression = 3;
    // Compression 3 means bit fields: three masks of 4 bytes each follow the 40-byte header, and
    // these 12 bytes are they.
    masks.gap = 12;
    std::vector<uint8_t> bytes = masks.bytes();
    // Adds a full set of pixels, so that the masks are the reason for the refusal and not a short
    // file: 5 pixels of 2 bytes are 10, padded to 12 a row, times 3 rows is 36.
    bytes.resize(bytes.size() + 36, 0x40);
    pwtest::writeBytes(tmp.file("masks.bmp"), bytes);
    const ToolRun r = pwtool({"info", tmp.file("masks.bmp")}, tmp.path());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, "");
    // Searching backwards from position 0 can only match at the start, so this tests a prefix and
    // leaves the rest of the reason open.
    EXPECT_EQ(r.err.rfind("pwtool: " + tmp.file("masks.bmp") + ": cannot be shown", 0), 0u) << r.err;
}

// One source and its output, told in both ways: pwtool goes by the names alone, while the headless
// program has to be given the menu commands for opening and making. The ending of out and the make
// command must therefore agree, as o.PCX and kCmdPcxMake do.
struct Conversion {
    const char* source;
    UINT open;
    // Counted from 1, the picture that Open shows.
    int frame;
    const char* out;
    UINT make;
};

// The int is the display depth, given to pwtool as --depth and to the program as its screen's
// depth.
class PwtoolConvert : public ::testing::TestWithParam<std::tuple<Conversion, int>> {};

TEST_P(PwtoolConvert, WithFitWritesWhatTheProgramsMakeWrites) {
    PW_NEED_CORPUS();
    auto [c, depth] = GetParam();
    pwtest::TempFolder tmp;
    std::vector<std::string> args = {"convert", corpus(c.source), tmp.file(c.out), "--fit", "--depth",
                                     std::to_string(depth)};
    // Left out for frame 1, so the BMP and PCX sources never get an option that applies to flics
    // only, and a flic's first frame tests the default.
    if (c.frame > 1) {
        args.push_back("--frame");
        args.push_back(std::to_string(c.frame));
    }
    ToolRun r = pwtool(args, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> tool = pwtest::readBytes(tmp.file(c.out));
    // The prefix p- keeps the program's output apart from the tool's in the same folder; with one
    // name the second write would replace the first.
    std::vector<uint8_t> program =
        programWrites(corpus(c.source), c.open, c.frame, c.make, depth, tmp.file(std::string("p-") + c.out));
    // Two empty results would compare as equal, so an empty output has to fail before the
    // comparison.
    ASSERT_FALSE(tool.empty());
    EXPECT_EQ(tool, program);
}

// Seven conversions at two depths make 14 tests.
INSTANTIATE_TEST_SUITE_P(
    CorpusFiles, PwtoolConvert,
    ::testing::Combine(::testing::Values(Conversion{"bmp/g/pal8.bmp", kCmdBmpOpen, 1, "o.bmp", kCmdBmpMake},
                                         Conversion{"bmp/g/pal4.bmp", kCmdBmpOpen, 1, "o.PCX", kCmdPcxMake},
                                         Conversion{"bmp/g/pal1.bmp", kCmdBmpOpen, 1, "o.bmp", kCmdBmpMake},
                                         Conversion{"pcx/odd_stride.pcx", kCmdPcxOpen, 1, "o.bmp", kCmdBmpMake},
                                         Conversion{"pcx/pil184.pcx", kCmdPcxOpen, 1, "o.pcx", kCmdPcxMake},
                                         Conversion{"flic/a.fli", kCmdFlicOpen, 7, "o.bmp", kCmdBmpMake},
                                         Conversion{"flic/2422.flc", kCmdFlicOpen, 1, "o.pcx", kCmdPcxMake}),
                       ::testing::Values(24, 8)),
    [](const auto& p) {
        const Conversion& c = std::get<0>(p.param);
        std::string name = std::string(c.source) + "_to_" + c.out + "_depth" + std::to_string(std::get<1>(p.param));
        // A test's name may hold only letters, digits and underscores, so bmp/g/pal8.bmp to o.bmp
        // at 24 becomes bmp_g_pal8_bmp_to_o_bmp_depth24. The cast is needed because isalnum is
        // undefined for negative values, which a plain char can have.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(Pwtool, ConvertTakesTheColourCountForBmp) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    for (int colors : {2, 16, 256}) {
        ToolRun r = pwtool({"convert", corpus("bmp/g/pal8.bmp"), tmp.file("c.bmp"), "--colors",
                        std::to_string(colors)},
                       tmp.path());
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<uint8_t> bytes = pwtest::readBytes(tmp.file("c.bmp"));
        // Offset 28 is the BMP's bits a pixel: 14 bytes of file header, then 14 into the info
        // header. 2 colors need 1 bit, 16 need 4 and 256 need 8.
        EXPECT_EQ(pwtest::le16At(bytes, 28), colors == 256 ? 8 : colors == 16 ? 4 : 1);
    }
}

// A refusal's message names the file once, first, and ends as a sentence; one about a
// write gives the system's reason.
void expectMessage(const ToolRun& r, const std::string& file, const std::string& says) {
    // Status 1 is a command that was understood but failed; usage errors, tested further down,
    // give 2.
    EXPECT_EQ(r.status, 1) << says;
    EXPECT_EQ(r.err, "pwtool: " + file + ": " + says + ".\n");
    const std::string title = fs::path(file).filename().string();
    size_t named = 0;
    // Counts the bare file name, not the path. The exact comparison above would still pass if the
    // expected reason itself repeated the name; this count would not.
    for (size_t at = r.err.find(title); at != std::string::npos; at = r.err.find(title, at + 1)) ++named;
    EXPECT_EQ(named, 1u) << r.err;
}

TEST(Pwtool, ConvertRefusalsNameTheFileOnceInASentenceAndLeaveTheOutputAlone) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    const std::vector<uint8_t> earlier = {1, 2, 3, 4, 5};
    const std::string pal8 = corpus("bmp/g/pal8.bmp"), out = tmp.file("out.bmp");
    // It starts with the two letters of a BMP and then ends too soon, so the signature alone must
    // not be enough.
    std::ofstream(tmp.file("text.bmp")) << "BM but far too short";
    fs::create_directory(tmp.path() / "folder.bmp");
    saveShortFlic(tmp.file("short.fli"));
    struct Refusal {
        std::vector<std::string> args;
        std::string file, says;
        // Used to set limits in the shell that starts pwtool, which the tool then inherits.
        std::string before = "";  // shell commands before pwtool
    };
    // In the size limit case the ignored XFSZ matters: without it the signal would end pwtool at
    // the limit, while ignored it lets the write fail with an error to report. The pixels alone
    // take 128 x 64 = 8192 bytes, more than the limit lets through. Of the two frame cases for
    // flics, 385 is past the header's count of 384, while 4 is within the header's 5 but past the
    // 2 frames held.
    const Refusal cases[] = {
        {{corpus("bmp/q/pal2.bmp"), out}, corpus("bmp/q/pal2.bmp"),
         "cannot be shown: this kind of BMP file is not supported"},
        {{corpus("bmp/b/badbitcount.bmp"), out}, corpus("bmp/b/badbitcount.bmp"),
         "cannot be shown: this kind of BMP file is not supported"},
        {{tmp.file("text.bmp"), out}, tmp.file("text.bmp"), "not a BMP file"},
        {{tmp.file("missing.pcx"), out}, tmp.file("missing.pcx"), "No such file or directory"},
        {{pal8, tmp.file("gone/out.bmp")}, tmp.file("gone/out.bmp"), "cannot be written: No such file or directory"},
        {{pal8, tmp.file("folder.bmp")}, tmp.file("folder.bmp"), "cannot be written: Is a directory"},
        // A write that the system stops halfway (here at its file size limit).
        {{pal8, out}, out, "cannot be written: File too large", "trap '' XFSZ; ulimit -f 4;"},
        {{pal8, out, "--frame", "2"}, pal8, "--frame applies to flics only"},
        {{corpus("flic/a.fli"), out, "--frame", "385"}, corpus("flic/a.fli"),
         "--frame 385 is past the last frame; the file has 384 frames"},
        {{tmp.file("short.fli"), out, "--frame", "4"}, tmp.file("short.fli"),
         "frame 4 is not there: the file ends after 2 frames, though its header counts 5"},
    };
    for (const Refusal& c : cases) {
        // Put back before each case, so that damage done by one refusal cannot be blamed on the
        // next.
        pwtest::writeBytes(out, earlier);
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        expectMessage(pwtool(args, tmp.path(), "", c.before), c.file, c.says);
        // Also covers the write that fails halfway: the earlier five bytes must still be there,
        // not a part of the new picture.
        EXPECT_EQ(pwtest::readBytes(out), earlier) << c.says;
    }
    EXPECT_TRUE(fs::is_directory(tmp.path() / "folder.bmp"));
}

// Counts regular files directly in the folder; subfolders are neither counted nor entered.
size_t filesIn(const fs::path& folder) {
    size_t files = 0;
    for (auto& e : fs::directory_iterator(folder)) files += e.is_regular_file();
    return files;
}

TEST(Pwtool, FramesWithFitWritesTheFramesThatTheHeaderCountsAsTheFrameCommandShowsThem) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    // The output folders are made first, since pwtool refuses a folder that is not there, as the
    // cases with gone/ show.
    fs::create_directory(tmp.path() / "out");
    ToolRun r = pwtool({"frames", corpus("flic/a.fli"), tmp.file("out/f%04d.bmp"), "--fit"}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // 384, as Info counts them: the last frame chunk, which leads back to the first
    // picture for a looping player, is no frame of its own.
    EXPECT_EQ(filesIn(tmp.path() / "out"), 384u);
    EXPECT_EQ(r.err, "");  // no progress where standard error is no terminal
    // Frame k is what k - 1 Frame commands after Open show.
    for (int k : {1, 2, 3, 200, 384}) {
        char name[32];
        std::snprintf(name, sizeof name, "out/f%04d.bmp", k);
        // No --depth is given to pwtool, while the program runs at 24, so this also ties the
        // tool's default to that depth.
        EXPECT_EQ(pwtest::readBytes(tmp.file(name)),
                  programWrites(corpus("flic/a.fli"), kCmdFlicOpen, k, kCmdBmpMake, 24, tmp.file("p.bmp")))
            << "frame " << k;
    }
    // A count stops it early.
    fs::create_directory(tmp.path() / "few");
    r = pwtool({"frames", corpus("flic/2422.flc"), tmp.file("few/%d.pcx"), "--count", "4"}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(tmp.file("few/4.pcx")));
    EXPECT_FALSE(fs::exists(tmp.file("few/5.pcx")));
    // A count beyond the header's stops at its last frame.
    fs::create_directory(tmp.path() / "all");
    r = pwtool({"frames", corpus("flic/2422.flc"), tmp.file("all/%d.pcx"), "--count", "100"}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // The 27 frames that the header counts, although 100 were asked for; asking for more is not an
    // error.
    EXPECT_EQ(filesIn(tmp.path() / "all"), 27u);
}

TEST(Pwtool, AFlicThatEndsBeforeItsHeadersCountIsWarnedOfWithTheFramesItHeld) {
    pwtest::TempFolder tmp;
    saveShortFlic(tmp.file("short.fli"));
    fs::create_directory(tmp.path() / "out");
    // Unlike convert --frame 4 on the same file, which is refused, writing all frames succeeds
    // with the two that are there.
    ToolRun r = pwtool({"frames", tmp.file("short.fli"), tmp.file("out/%d.bmp")}, tmp.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "pwtool: " + tmp.file("short.fli") +
                         ": warning: the file ends after 2 frames, though its header counts 5.\n");
    EXPECT_EQ(filesIn(tmp.path() / "out"), 2u);
    // -q keeps the warning to itself, and writes the same.
    fs::remove_all(tmp.path() / "out");
    // The folder is emptied by removing and making it anew; files left from the first run would
    // otherwise make up the count of 2 below.
    fs::create_directory(tmp.path() / "out");
    r = pwtool({"-q", "frames", tmp.file("short.fli"), tmp.file("out/%d.bmp")}, tmp.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(filesIn(tmp.path() / "out"), 2u);
}

TEST(Pwtool, FramesRefusesWhatItCannotDo) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    // file is what the message must name, which is not always what was given: for the pattern
    // gone/%d.pcx it is gone/1.pcx, the first output, as numbering starts at 1.
    struct Refusal {
        std::string in, pattern, file, says;
    };
    const std::string pal8 = corpus("bmp/g/pal8.bmp"), fli = corpus("flic/a.fli");
    const Refusal cases[] = {
        {pal8, tmp.file("%d.bmp"), pal8, "not an FLI or FLC file"},
        {fli, tmp.file("gone/%d.pcx"), tmp.file("gone/1.pcx"), "cannot be written: No such file or directory"},
    };
    for (const Refusal& c : cases) expectMessage(pwtool({"frames", c.in, c.pattern}, tmp.path()), c.file, c.says);
}

TEST(Pwtool, HelpVersionAndUsageErrors) {
    pwtest::TempFolder tmp;
    ToolRun help = pwtool({"--help"}, tmp.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("pwtool convert IN OUT"), std::string::npos);
    ToolRun version = pwtool({"--version"}, tmp.path());
    EXPECT_EQ(version.status, 0);
    // Only the start is compared, so the test holds whatever version follows.
    EXPECT_EQ(version.out.rfind("pwtool ", 0), 0u);
    // A usage error is one line with its reason, then where the help is; not the help.
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } bad[] = {
        {{}, "no command given"},
        {{"paint"}, "unknown command paint"},
        {{"convert", "a"}, "convert takes IN and OUT"},
        {{"convert", "a.bmp", "b.bmp", "--colors", "3"}, "--colors takes 2, 16 or 256"},
        {{"info", "--depth", "16", "x"}, "--depth takes 4, 8 or 24"},
        {{"info", ""}, "an empty name was given, which names no file"},
        {{"", "info", "x.bmp"}, "an empty name was given, which names no file"},
    };
    // Names such as a.bmp are not created here, so these cases also show that the arguments are
    // judged before a file is opened.
    for (const auto& c : bad) {
        ToolRun r = pwtool(c.args, tmp.path());
        EXPECT_EQ(r.status, 2) << c.reason;
        EXPECT_EQ(r.err, "pwtool: " + c.reason + "\nTry 'pwtool --help'.\n");
        EXPECT_EQ(r.out, "");
    }
}

// A word of the command line that names an output the command cannot write is a usage
// error that names it; the output is not made.
TEST(Pwtool, OutputNamesThatCannotBeWrittenAreUsageErrorsNamingThem) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    const std::string pal8 = corpus("bmp/g/pal8.bmp"), fli = corpus("flic/a.fli");
    // The part shared by both commands; convert puts "the name" before it and frames "the
    // pattern".
    const std::string wanted = " must end in .bmp, .pcx, .png or .gif, or --format must give the format.";
    const struct {
        std::vector<std::string> args;
        // Each text in says carries its own full stop, unlike those given to expectMessage, which
        // adds one.
        std::string named, says;
    } cases[] = {
        {{"convert", pal8, tmp.file("out.tga")}, tmp.file("out.tga"), "the name" + wanted},
        {{"frames", fli, tmp.file("%d.tga")}, tmp.file("%d.tga"), "the pattern" + wanted},
        {{"frames", fli, tmp.file("frame.bmp")}, tmp.file("frame.bmp"),
         "the pattern needs one %d (such as %04d), at most 4095 wide."},
        {{"frames", fli, tmp.file("%d%s.bmp")}, tmp.file("%d%s.bmp"),
         "the pattern needs one %d (such as %04d), at most 4095 wide."},
        {{"frames", fli, tmp.file("%2147483647d.bmp")}, tmp.file("%2147483647d.bmp"),
         "the pattern needs one %d (such as %04d), at most 4095 wide."},
        {{"flic", tmp.file("out.bmp"), pal8}, tmp.file("out.bmp"), "the name must end in .fli or .flc."},
        {{"flic", tmp.file("out.fli")}, tmp.file("out.fli"), "no frames given."},
    };
    for (const auto& c : cases) {
        const ToolRun r = pwtool(c.args, tmp.path());
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_EQ(r.err, "pwtool: " + c.named + ": " + c.says + "\nTry 'pwtool --help'.\n");
    }
    // Looks at the folder after all cases, so one stray output from any of them fails the test;
    // stderr.txt is the one name let through.
    for (const auto& e : fs::directory_iterator(tmp.path()))
        EXPECT_EQ(e.path().filename(), "stderr.txt") << "written though refused";
}

}  // namespace
