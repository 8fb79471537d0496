// SPDX-License-Identifier: MIT
// pwtool's messages: each blames the right file with its reason, names that are not
// UTF-8 stay JSON, and limits of the command line are told before any work.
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
using pwtest::ToolRun;

constexpr const char* kTryHelp = "Try 'pwtool --help'.\n";

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A name's bytes that begin no UTF-8 sequence are each told as U+FFFD, so that the
// line is JSON; a well-formed sequence passes as it is.
TEST(PwtoolMessages, InfoJsonGivesNamesThatAreNotUtf8AsReplacementCharacters) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    const std::vector<uint8_t> bmp = readFile(corpus("bmp/g/pal8.bmp"));
    const struct {
        const char* name;  // the file's title, as bytes
        const char* json;  // as the line gives it
    } cases[] = {
        {"caf\xc3\xa9.bmp", "caf\xc3\xa9.bmp"},       // UTF-8
        {"bad\xff.bmp", "bad\\ufffd.bmp"},            // a byte no UTF-8 has
        {"cut\xe2\x82.bmp", "cut\\ufffd\\ufffd.bmp"},  // a sequence cut short
        {"long\xc0\xaf.bmp", "long\\ufffd\\ufffd.bmp"},  // an overlong '/'
        {"sur\xed\xa0\x80.bmp", "sur\\ufffd\\ufffd\\ufffd.bmp"},  // a surrogate
        {"q\"\x01.bmp", "q\\\"\\u0001.bmp"},
    };
    for (const auto& c : cases) {
        const std::string path = tmp.file(c.name);
        writeFile(path, bmp);
        const ToolRun r = pwtool({"info", "--json", path}, tmp.path());
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string named = "{\"name\": \"" + tmp.file(c.json) + "\", \"format\": \"bmp\"";
        EXPECT_EQ(r.out.substr(0, named.size()), named);
        // The error line of a file that is not there is escaped the same way.
        const ToolRun gone = pwtool({"info", "--json", path + ".gone"}, tmp.path());
        EXPECT_EQ(gone.out, "{\"name\": \"" + tmp.file(c.json) + ".gone\", \"error\": \"No such file or directory.\"}\n");
    }
}

// A flic whose header gives no width or height is the input's fault, whichever way it
// is written; a folder as input is told as one.
TEST(PwtoolMessages, RefusalsBlameTheInputWithItsReason) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    std::vector<uint8_t> fli = readFile(corpus("flic/a.fli"));
    fli[8] = fli[9] = 0;  // the header's width
    const std::string empty = tmp.file("empty.fli");
    writeFile(empty, fli);
    fs::create_directory(tmp.path() / "pictures");
    const std::string folder = tmp.file("pictures");
    const std::string noWidth = "cannot be shown: FLI: the picture is 0 x 200 pixels.";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"convert", empty, tmp.file("o.bmp")}, empty + ": " + noWidth},
        {{"convert", empty, tmp.file("o.bmp"), "--fit"}, empty + ": " + noWidth},
        {{"convert", empty, tmp.file("o.pcx"), "--colors", "16"}, empty + ": " + noWidth},
        {{"frames", empty, tmp.file("f%d.bmp"), "--fit"}, empty + ": " + noWidth},
        {{"info", folder}, folder + ": is a folder."},
        {{"convert", folder, tmp.file("o.png")}, folder + ": is a folder."},
        {{"flic", tmp.file("o.flc"), folder}, folder + ": is a folder."},
    };
    for (const auto& c : cases) {
        const ToolRun r = pwtool(c.args, tmp.path());
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, "pwtool: " + c.message + "\n");
    }
    for (const char* never : {"o.bmp", "o.pcx", "f1.bmp", "o.png", "o.flc"})
        EXPECT_FALSE(fs::exists(tmp.file(never))) << never;
}

// A delay is refused where the output's field cannot hold it, the limit named, rather
// than cut to the field; up to the limit it is written.
TEST(PwtoolMessages, DelaysBeyondTheOutputsFieldAreUsageErrors) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    const std::string picture = tmp.file("p.bmp"), gif = tmp.file("p.gif"), fli = corpus("flic/a.fli");
    pwtest::BmpFixture bmp;
    bmp.width = 4;
    bmp.height = 2;
    bmp.colors = pwtest::distinctColors(2);
    bmp.pixels = {0, 1, 0, 1, 1, 0, 1, 0};
    pwtest::writeBytes(picture, bmp.bytes());
    ASSERT_EQ(pwtool({"convert", picture, gif}, tmp.path()).status, 0);
    const std::string fliLimit =
        " is more than an FLI file's speed holds: at most 936214 ms (65535 seventieths of a second)";
    const std::string gifLimit = " is more than a GIF's delay holds: at most 655350 ms (65535 hundredths of a second)";
    const struct {
        std::vector<std::string> args;
        std::string refusal;  // empty: written
    } cases[] = {
        {{"flic", tmp.file("a.fli"), "--round-colors", "--delay", "936214", picture}, ""},
        {{"flic", tmp.file("b.fli"), "--round-colors", "--delay", "936215", picture}, "--delay 936215" + fliLimit},
        {{"flic", tmp.file("c.flc"), "--delay", "3600000", picture}, ""},
        {{"convert", fli, tmp.file("d.gif"), "--delay", "655350"}, ""},
        {{"convert", fli, tmp.file("e.gif"), "--delay", "655351"}, "--delay 655351" + gifLimit},
        {{"convert", picture, tmp.file("f.gif"), "--delay", "700000"}, "--delay 700000" + gifLimit},
        {{"convert", gif, tmp.file("g.fli"), "--delay", "1000000"}, "--delay 1000000" + fliLimit},
    };
    for (const auto& c : cases) {
        const ToolRun r = pwtool(c.args, tmp.path());
        const std::string out = c.args[c.args[0] == "flic" ? 1 : 2];
        EXPECT_EQ(r.status, c.refusal.empty() ? 0 : 2) << out << ": " << r.err;
        if (!c.refusal.empty()) {
            EXPECT_EQ(r.err, "pwtool: " + c.refusal + "\n" + kTryHelp);
        }
        EXPECT_EQ(fs::exists(out), c.refusal.empty()) << out;
    }
    // The longest delay fills the field: 65535 seventieths of a second.
    const std::vector<uint8_t> fliBytes = readFile(tmp.file("a.fli"));
    ASSERT_GE(fliBytes.size(), 18u);
    EXPECT_EQ(fliBytes[16] | fliBytes[17] << 8, 65535);
}

// --format takes its word in any letter case.
TEST(PwtoolMessages, FormatNamesAreTakenInAnyCase) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    const std::string in = corpus("bmp/g/pal8.bmp");
    for (const char* word : {"PNG", "Png", "png"}) {
        const std::string out = tmp.file(std::string(word) + ".out");
        const ToolRun r = pwtool({"convert", in, out, "--format", word}, tmp.path());
        EXPECT_EQ(r.status, 0) << word << ": " << r.err;
        const std::vector<uint8_t> bytes = readFile(out);
        ASSERT_GE(bytes.size(), 8u) << word;
        EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG") << word;
    }
}

}  // namespace
