// pwtool as users run it: what it prints, what it writes, and how it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/test_hooks.h"
#include "support/bmp_fixture.h"
#include "support/program_env.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status;
    std::string out, err;
};

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

ToolRun pwtool(const std::vector<std::string>& args, const fs::path& scratch) {
    std::string cmd = quote(PW_TOOL);
    for (const auto& a : args) cmd.append(" ").append(quote(a));  // GCC 12 -O3: false -Wrestrict on " " + s
    std::string errFile = (scratch / "stderr.txt").string();
    cmd += " 2>" + quote(errFile);
    ToolRun r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
}

std::string corpus(const std::string& rel) { return pwtest::corpusDir() + "/" + rel; }

// Every clock reading lies the longest delay after the last, so frames do not wait.
void noFrameDelay() {
    platform::setTickSource([t = DWORD{0}]() mutable { return t += 0xFFFF; });
}

// What the headless program writes: Open the file from the menu, step to a frame, Make.
std::vector<uint8_t> programWrites(const std::string& in, UINT open, int frame, UINT make,
                                   int depth, const std::string& out) {
    pwtest::Program program(depth, false, 640, 480);
    noFrameDelay();
    program.screen().answerDialog(in);
    program.command(open);
    for (int k = 1; k < frame; ++k) program.command(kCmdFlicFrame);
    program.screen().answerDialog(out);
    program.command(make);
    return pwtest::readBytes(out);
}

TEST(Pwtool, InfoPrintsTheInfoBoxAndNamesWhatItCannotRead) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    std::ofstream(tmp.file("notes.txt")) << "just text, nothing else here\n";
    ToolRun r = pwtool({"info", corpus("bmp/g/pal8.bmp"), tmp.file("notes.txt"), corpus("flic/a.fli"),
                    tmp.file("missing.bmp"), corpus("pcx/odd_stride.pcx")},
                   tmp.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "pal8.bmp\n127x64 pixels\n252 colors\n\n"
              "a.fli\n320x200 pixels\n384 frames\n\n"
              "odd_stride.pcx\n371x150 pixels\n256 colors\n");
    EXPECT_NE(r.err.find(tmp.file("notes.txt") + ": not a BMP, PCX, FLI or FLC file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(tmp.file("missing.bmp") + ": "), std::string::npos) << r.err;
    // Told by content, not by name.
    fs::copy_file(corpus("pcx/odd_stride.pcx"), tmp.file("looks.bmp"));
    r = pwtool({"info", tmp.file("looks.bmp")}, tmp.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "looks.bmp\n371x150 pixels\n256 colors\n");
}

struct Conversion {
    const char* source;
    UINT open;
    int frame;
    const char* out;
    UINT make;
};

class PwtoolConvert : public ::testing::TestWithParam<std::tuple<Conversion, int>> {};

TEST_P(PwtoolConvert, WritesWhatTheProgramsMakeWrites) {
    PW_NEED_CORPUS();
    auto [c, depth] = GetParam();
    pwtest::TempFolder tmp;
    std::vector<std::string> args = {"convert", corpus(c.source), tmp.file(c.out), "--depth",
                                     std::to_string(depth)};
    if (c.frame > 1) {
        args.push_back("--frame");
        args.push_back(std::to_string(c.frame));
    }
    ToolRun r = pwtool(args, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> tool = pwtest::readBytes(tmp.file(c.out));
    std::vector<uint8_t> program =
        programWrites(corpus(c.source), c.open, c.frame, c.make, depth, tmp.file(std::string("p-") + c.out));
    ASSERT_FALSE(tool.empty());
    EXPECT_EQ(tool, program);
}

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
        EXPECT_EQ(pwtest::le16At(bytes, 28), colors == 256 ? 8 : colors == 16 ? 4 : 1);
    }
}

TEST(Pwtool, ConvertRefusalsLeaveTheOutputAlone) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    const std::vector<uint8_t> earlier = {1, 2, 3, 4, 5};
    struct Refusal {
        std::string in, out, says;
    };
    std::ofstream(tmp.file("text.bmp")) << "BM but far too short";
    const Refusal cases[] = {
        {corpus("bmp/g/rgb24.bmp"), tmp.file("out.bmp"), "cannot be shown"},
        {corpus("bmp/b/badbitcount.bmp"), tmp.file("out.bmp"), corpus("bmp/b/badbitcount.bmp")},
        {tmp.file("text.bmp"), tmp.file("out.bmp"), "is not a BMP file"},
        {corpus("bmp/g/pal8.bmp"), tmp.file("out.gif"), "must end in .bmp or .pcx"},
        {corpus("bmp/g/pal8.bmp"), tmp.file("gone/out.bmp"), "does not exist"},
    };
    for (const Refusal& c : cases) {
        pwtest::writeBytes(tmp.file("out.bmp"), earlier);
        ToolRun r = pwtool({"convert", c.in, c.out}, tmp.path());
        EXPECT_EQ(r.status, 1) << c.in;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(pwtest::readBytes(tmp.file("out.bmp")), earlier) << c.in;
    }
}

TEST(Pwtool, FramesWritesEveryFrameAsTheFrameCommandShowsIt) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    fs::create_directory(tmp.path() / "out");
    ToolRun r = pwtool({"frames", corpus("flic/a.fli"), tmp.file("out/f%04d.bmp")}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    size_t files = 0;
    for (auto& e : fs::directory_iterator(tmp.path() / "out")) files += e.is_regular_file();
    EXPECT_EQ(files, 385u);
    // Frame k is what k - 1 Frame commands after Open show.
    for (int k : {1, 2, 3, 200, 385}) {
        char name[32];
        std::snprintf(name, sizeof name, "out/f%04d.bmp", k);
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
}

TEST(Pwtool, FramesRefusesWhatItCannotDo) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    struct Refusal {
        std::string in, pattern, says;
    };
    const Refusal cases[] = {
        {corpus("bmp/g/pal8.bmp"), tmp.file("%d.bmp"), "not an FLI or FLC file"},
        {corpus("flic/a.fli"), tmp.file("frame.bmp"), "one %d"},
        {corpus("flic/a.fli"), tmp.file("%d%s.bmp"), "one %d"},
        {corpus("flic/a.fli"), tmp.file("%d.tga"), "must end in .bmp or .pcx"},
    };
    for (const Refusal& c : cases) {
        ToolRun r = pwtool({"frames", c.in, c.pattern}, tmp.path());
        EXPECT_EQ(r.status, 1) << c.pattern;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(Pwtool, HelpVersionAndUsageErrors) {
    pwtest::TempFolder tmp;
    ToolRun help = pwtool({"--help"}, tmp.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("pwtool convert IN OUT"), std::string::npos);
    ToolRun version = pwtool({"--version"}, tmp.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("pwtool ", 0), 0u);
    for (std::vector<std::string> bad : {std::vector<std::string>{}, {"paint"}, {"convert", "a"},
                                         {"convert", "a.bmp", "b.bmp", "--colors", "3"},
                                         {"info", "--depth", "16", "x"}}) {
        ToolRun r = pwtool(bad, tmp.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
}

}  // namespace
