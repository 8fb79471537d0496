// SPDX-License-Identifier: MIT
// pwtool in pipelines: standard input and output, JSON for scripts, progress only on a
// terminal, and exit statuses a script can tell apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/bmp_fixture.h"
#include "support/headless_env.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using pwtest::corpus;
using pwtest::pwtool;
using pwtest::shellQuoted;
using pwtest::ToolRun;

TEST(PwtoolPipes, DashReadsStandardInputAndWritesStandardOutputAsFilesWould) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    // A folder of its own starts empty, so anything left in it after a run must have come from
    // pwtool.
    fs::create_directory(tmp.path() / "tmp");
    // The files that stand for the streams go into TMPDIR, and away again.
    const std::string tmpdir = "TMPDIR=" + shellQuoted(tmp.file("tmp"));
    struct Case {
        std::string in, out;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {corpus("bmp/g/pal8.bmp"), "o.pcx", {}},
        {corpus("pcx/odd_stride.pcx"), "o.bmp", {"--colors", "16"}},
        {corpus("flic/a.fli"), "o.bmp", {"--frame", "7"}},
        {corpus("bmp/g/pal4.bmp"), "o.png", {}},
        {corpus("flic/2422.flc"), "o.gif", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> named = {"convert", c.in, tmp.file(c.out)};
        named.insert(named.end(), c.extra.begin(), c.extra.end());
        ASSERT_EQ(pwtool(named, tmp.path()).status, 0) << c.in;
        // Standard output has no ending to tell the format, so the piped run must name it: "o.pcx"
        // has the extension ".pcx", and dropping the dot gives "pcx".
        std::vector<std::string> piped = {"convert", "-", "-", "--format",
                                          fs::path(c.out).extension().string().substr(1)};
        piped.insert(piped.end(), c.extra.begin(), c.extra.end());
        ToolRun r = pwtool(piped, tmp.path(), "< " + shellQuoted(c.in), tmpdir);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<uint8_t> streamed(r.out.begin(), r.out.end());
        // The file written by name is the reference, so the two ways must agree byte for byte,
        // extra options included.
        EXPECT_EQ(streamed, pwtest::readBytes(tmp.file(c.out))) << c.in;
        EXPECT_TRUE(fs::is_empty(tmp.path() / "tmp")) << c.in;
    }
    // info names standard input "-", as it was given.
    ToolRun r = pwtool({"info", "-"}, tmp.path(), "< " + shellQuoted(corpus("flic/2422.flc")));
    EXPECT_EQ(r.status, 0);
    // The total follows from the other two numbers: 27 frames of 171 ms are 4617 ms, or 4.617 s.
    EXPECT_EQ(r.out, "-\n320x200 pixels\n8 bits a pixel, compression: run-length and delta\n27 frames\n"
                     "171 ms a frame, 4.617 s in all\n");
    // An empty stream must fail as an unknown format. The message calls it "standard input",
    // although info lists the same stream as "-".
    r = pwtool({"convert", "-", tmp.file("o.bmp")}, tmp.path(), "< /dev/null");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pwtool: standard input: not a BMP, PCX, PNG, GIF, FLI or FLC file.\n");
}

TEST(PwtoolPipes, InfoJsonGivesOneObjectPerFileThatAJsonReaderReads) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    // A name with a quote, a backslash and a tab must come back as it is.
    const std::string odd = tmp.file("we\"ird\\\tname.bmp");
    fs::copy_file(corpus("bmp/g/pal8.bmp"), odd);
    std::ofstream(tmp.file("notes.txt")) << "just text\n";
    // The text file comes before the missing one, so the last line of output shows that a file
    // that fails does not stop those after it.
    ToolRun r = pwtool({"info", "--json", odd, corpus("pcx/odd_stride.pcx"), corpus("flic/a.fli"),
                        corpus("flic/2422.flc"), tmp.file("notes.txt"), tmp.file("missing.bmp")},
                       tmp.path());
    // Four of the six files are read, yet the status must still report the two that are not.
    EXPECT_EQ(r.status, 1);
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before Python opens it.
    std::ofstream(tmp.file("info.json"), std::ios::binary) << r.out;
    // Each line read by Python's JSON reader and written back with its keys in order.
    ToolRun read = pwtest::runShell(
        "/usr/bin/python3 -c 'import json, sys\n"
        "for line in open(sys.argv[1]): print(json.dumps(json.loads(line), sort_keys=True))' " +
            shellQuoted(tmp.file("info.json")),
        tmp.path());
    ASSERT_EQ(read.status, 0) << read.err << r.out;
    // With its keys sorted, the text does not depend on the order in which pwtool writes them. For
    // a.fli, 5 seventieths of a second are 5000 / 70 = 71.428... ms, and 384 such frames make
    // 27428.571... ms; the total must come from the unrounded delay, as 384 times 71 would be
    // 27264.
    EXPECT_EQ(read.out,
              "{\"bits_per_pixel\": 8, \"colors\": 252, \"compression\": \"none\", \"format\": \"bmp\", "
              "\"height\": 64, \"name\": " + std::string("\"") +
                  tmp.file("we\\\"ird\\\\\\tname.bmp") +
                  "\", \"width\": 127}\n"
                  "{\"bits_per_pixel\": 8, \"colors\": 256, \"compression\": \"run-length\", \"format\": \"pcx\", "
                  "\"height\": 150, \"name\": \"" +
                  corpus("pcx/odd_stride.pcx") +
                  "\", \"width\": 371}\n"
                  // a.fli's speed is 5 seventieths of a second; 2422.flc's 171 ms.
                  "{\"bits_per_pixel\": 8, \"compression\": \"run-length and delta\", "
                  "\"delay_ms\": 71.42857142857143, \"format\": \"fli\", \"frames\": 384, \"height\": 200, "
                  "\"name\": \"" +
                  corpus("flic/a.fli") +
                  "\", \"total_ms\": 27428.571428571428, \"width\": 320}\n"
                  "{\"bits_per_pixel\": 8, \"compression\": \"run-length and delta\", \"delay_ms\": 171, "
                  "\"format\": \"flc\", \"frames\": 27, \"height\": 200, \"name\": \"" +
                  corpus("flic/2422.flc") +
                  "\", \"total_ms\": 4617, \"width\": 320}\n"
                  "{\"error\": \"not a BMP, PCX, PNG, GIF, FLI or FLC file.\", \"name\": \"" +
                  tmp.file("notes.txt") +
                  "\"}\n"
                  "{\"error\": \"No such file or directory.\", \"name\": \"" +
                  tmp.file("missing.bmp") + "\"}\n");
    // The files it cannot read are named on standard error too.
    EXPECT_NE(r.err.find("pwtool: " + tmp.file("missing.bmp") + ": No such file or directory.\n"),
              std::string::npos);
}

// A picture whose BMP is far larger than a pipe holds, so that a reader that stops early
// leaves pwtool writing into a closed pipe.
std::string savedLargePicture(const pwtest::TempFolder& tmp) {
    pwtest::BmpFixture bmp;
    // At one byte a pixel this makes 512 KiB of picture data, against the 64 KiB that a Linux pipe
    // holds by default.
    bmp.width = 1024;
    bmp.height = 512;
    bmp.colors = pwtest::distinctColors(256);
    bmp.pixels = pwtest::indices(1024, 512, [](int x, int y) { return (x ^ y) & 255; });
    pwtest::writeBytes(tmp.file("large.bmp"), bmp.bytes());
    return tmp.file("large.bmp");
}

TEST(PwtoolPipes, AReaderThatStopsEarlyGivesStatusOneAndAMessageNotADeathBySignal) {
    pwtest::TempFolder tmp;
    const std::string large = savedLargePicture(tmp);
    // The status of a pipeline is that of its last command, here head, so pwtool's own is written
    // to a file from inside the braces. head leaves after ten bytes, and pwtool's later writes
    // then find no reader.
    ToolRun r = pwtest::runShell("{ " + shellQuoted(PW_TOOL) + " convert " + shellQuoted(large) +
                                     " - --format bmp; echo $? >" + shellQuoted(tmp.file("status")) +
                                     "; } | head -c 10",
                                 tmp.path());
    ASSERT_EQ(pwtool({"convert", large, tmp.file("o.bmp")}, tmp.path()).status, 0);
    const std::vector<uint8_t> written = pwtest::readBytes(tmp.file("o.bmp"));
    // What got through before the pipe closed must be the true start of the picture, so it is
    // compared with the same conversion written to a file.
    EXPECT_EQ(r.out, std::string(written.begin(), written.begin() + 10));
    std::ifstream status(tmp.file("status"));
    // If the status file is missing or empty, code does not become 1, so the check below cannot
    // pass by accident.
    int code = -1;
    status >> code;
    EXPECT_EQ(code, 1);  // 141 would be a death by SIGPIPE
    EXPECT_EQ(r.err, "pwtool: standard output: cannot be written: Broken pipe.\n");
}

TEST(PwtoolPipes, NothingBinaryGoesToATerminalAndProgressOnlyThere) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    ToolRun r;
    // Only this first call may skip the test. Once a terminal has been had, failing to get one
    // later is an error, hence the ASSERTs below.
    if (!pwtest::pwtoolOnTerminal({"convert", corpus("bmp/g/pal8.bmp"), "-", "--format", "bmp"}, r))
        GTEST_SKIP() << "no terminal can be had here";
    EXPECT_EQ(r.status, 1);
    // The message is looked for in r.out, as that is where the terminal's text is collected. The
    // terminal turns each newline into CR LF, which explains the "\r\n".
    EXPECT_EQ(r.out, "pwtool: standard output: is a terminal; binary output is not written to one.\r\n");
    // On a terminal, frames tells how far it is; -q keeps that to itself.
    fs::create_directory(tmp.path() / "out");
    ASSERT_TRUE(pwtest::pwtoolOnTerminal(
        {"frames", corpus("flic/2422.flc"), tmp.file("out/%d.pcx"), "--count", "3"}, r));
    EXPECT_EQ(r.status, 0);
    // Each report starts with a carriage return, so that on a terminal it overwrites the one
    // before; a line end follows the last report only.
    const std::string name = "\rpwtool: " + corpus("flic/2422.flc") + ": ";
    EXPECT_EQ(r.out, name + "frame 1 of 3" + name + "frame 2 of 3" + name + "frame 3 of 3\r\n");
    // So does a flic's GIF, frame by frame.
    ASSERT_TRUE(pwtest::pwtoolOnTerminal({"convert", corpus("flic/2422.flc"), tmp.file("o.gif")}, r));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(name + "frame 1 of 27" + name + "frame 2 of 27"), std::string::npos) << r.out;
    // "frame 27 of 27" is 14 characters and CR LF two more, which gives the 16 taken from the end.
    EXPECT_EQ(r.out.substr(r.out.size() - 16), "frame 27 of 27\r\n") << r.out;
    ASSERT_TRUE(pwtest::pwtoolOnTerminal({"-q", "convert", corpus("flic/2422.flc"), tmp.file("q.gif")}, r));
    EXPECT_EQ(r.out, "");
    ASSERT_TRUE(
        pwtest::pwtoolOnTerminal({"-q", "frames", corpus("flic/2422.flc"), tmp.file("out/%d.pcx")}, r));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // The earlier run left only frames 1 to 3 in this folder, so frame 27 shows that the quiet run
    // did all its work.
    EXPECT_TRUE(fs::exists(tmp.file("out/27.pcx")));
}

TEST(PwtoolPipes, ExitStatusesTellDoneFromAFileFailedFromAUsageError) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    const std::string pal8 = corpus("bmp/g/pal8.bmp");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;  // in the message
    };
    // -q is given once after the command and once before it, and must be taken in both places. In
    // the second case it must not silence the error message.
    const Case cases[] = {
        {{"convert", pal8, tmp.file("o.pcx"), "-q"}, 0, ""},
        {{"-q", "convert", tmp.file("missing.bmp"), tmp.file("o.pcx")}, 1, "No such file or directory."},
        {{"convert", pal8, "-"}, 2, "writing to standard output needs --format"},
        {{"convert", pal8, "-", "--format", "tga"}, 2, "--format takes bmp, pcx, png or gif"},
        {{"frames", corpus("flic/a.fli"), "-", "--format", "bmp"}, 2, "not standard output"},
        {{"convert", pal8, tmp.file("o.pcx"), "--json"}, 2, "convert does not take --json"},
        {{"info", pal8, "--count", "3"}, 2, "info does not take --count"},
    };
    for (const Case& c : cases) {
        ToolRun r = pwtool(c.args, tmp.path(), "> /dev/null");
        EXPECT_EQ(r.status, c.status) << c.args[1];
        // An empty text is found in any string, so for the case that succeeds this check says
        // nothing; the one for an empty standard error below does that work.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        if (c.status == 2) {
            EXPECT_NE(r.err.find("\nTry 'pwtool --help'.\n"), std::string::npos) << r.err;
            // A usage error gives its reason and a pointer to --help, not the whole usage text,
            // which would bury the reason.
            EXPECT_EQ(r.err.find("usage:"), std::string::npos) << r.err;
        }
        if (c.status == 0) {
            EXPECT_EQ(r.err, "");
        }
    }
    ToolRun help = pwtool({"--help"}, tmp.path());
    // The help has to document the statuses, as scripts rely on them.
    EXPECT_NE(help.out.find("exit status: 0 done; 1 a file could not be read or written"), std::string::npos);
}

}  // namespace
