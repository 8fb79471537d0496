// SPDX-License-Identifier: MIT
// convert IN... -o DIR: the batch writes what one conversion at a time writes, on any
// number of workers, names each file that failed and goes on with the rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/bmp_fixture.h"
#include "support/headless_env.h"
#include "support/program_env.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using pwtest::corpus;
using pwtest::pwtool;
using pwtest::ToolRun;

// Runs pwtool's convert with several inputs and -o DIR, and holds its files, exit status and
// messages against those of single conversions. Each test works in a temporary folder of its own
// and makes the output folder before the batch runs, because the tool refuses one that is not
// there. The expected status is 0 when every input is written, 1 when an input or the folder
// fails, and 2 when the arguments are wrong. The tests that read corpus pictures begin with
// PW_NEED_CORPUS.
const std::vector<std::string> kInputs = {"pcx/pil184.pcx", "pcx/odd_stride.pcx", "bmp/g/pal8.bmp",
                                          "bmp/g/pal4rle.bmp", "bmp/g/rgb24.bmp", "flic/a.fli",
                                          "flic/2422.flc"};

std::vector<std::string> batchArgs(const std::string& dir, const std::string& format, const std::string& jobs) {
    std::vector<std::string> args = {"convert"};
    for (const std::string& in : kInputs) args.push_back(corpus(in));
    args.insert(args.end(), {"-o", dir, "--format", format, "--jobs", jobs, "-q"});
    return args;
}

// A batch names each output by its input's stem and the format, so bmp/g/pal8.bmp becomes
// pal8.png. Stems within kInputs must therefore differ, or the second input would be refused.
std::string stem(const std::string& in) { return fs::path(in).stem().string(); }

TEST(PwtoolBatch, WritesEachInputAsOneConversionAtATimeDoesOnAnyNumberOfWorkers) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    for (const std::string format : {"png", "bmp", "pcx", "gif"}) {
        // Each format and worker count has its own folder, so no run can be compared with files
        // another one left.
        const fs::path one = tmp.path() / ("one-" + format), many = tmp.path() / ("many-" + format);
        fs::create_directories(one);
        fs::create_directories(many);
        ASSERT_EQ(pwtool(batchArgs(one.string(), format, "1"), tmp.path()).status, 0) << format;
        const ToolRun r = pwtool(batchArgs(many.string(), format, "5"), tmp.path());
        ASSERT_EQ(r.status, 0) << format << ": " << r.err;
        for (const std::string& in : kInputs) {
            const std::string name = stem(in) + "." + format;
            const fs::path alone = tmp.path() / ("alone-" + name);
            // No --format is given here, so the output's extension has to name the format. Both
            // batches are compared with this file and not just with each other, which also catches
            // a mistake they share.
            ASSERT_EQ(pwtool({"convert", corpus(in), alone.string(), "-q"}, tmp.path()).status, 0) << name;
            EXPECT_EQ(pwtest::readBytes((many / name).string()), pwtest::readBytes(alone.string())) << name;
            EXPECT_EQ(pwtest::readBytes((one / name).string()), pwtest::readBytes(alone.string())) << name;
        }
    }
}

TEST(PwtoolBatch, NamesTheInputsThatFailedAndWritesTheRest) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    const fs::path out = tmp.path() / "out";
    fs::create_directories(out);
    // Only the path is made; no file is ever written there.
    const std::string missing = tmp.file("missing.bmp");
    // The two inputs that fail come first, so the files found afterwards show that the batch went
    // on past them. Without --format the outputs are PNGs.
    const ToolRun r = pwtool({"convert", corpus("bmp/b/badbitcount.bmp"), missing, corpus("bmp/g/pal8.bmp"),
                              corpus("pcx/pil184.pcx"), corpus("bmp/q/pal8os2v2.bmp"), "-o", out.string()},
                             tmp.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("pwtool: " + missing + ": No such file or directory."), std::string::npos) << r.err;
    // Only the input's name and the colon are checked, which leaves the wording of the reason
    // free.
    EXPECT_NE(r.err.find(corpus("bmp/b/badbitcount.bmp") + ": "), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(out / "pal8.png"));
    EXPECT_TRUE(fs::exists(out / "pil184.png"));
    EXPECT_FALSE(fs::exists(out / "missing.png"));
    EXPECT_FALSE(fs::exists(out / "badbitcount.png"));
}

// Inputs the core converts on threads (one noted as fitted), ones it refuses, and ones it
// hands to the program in a child: their messages come out as the single forms', in order.
TEST(PwtoolBatch, TellsEachInputsMessagesAsItsSingleConversionDoesInTheInputsOrder) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    const fs::path out = tmp.path() / "out";
    fs::create_directories(out);
    const std::vector<std::string> inputs = {corpus("bmp/g/rgb24.bmp"),         corpus("flic/malformed/02r01.fli"),
                                             tmp.file("missing.bmp"),            corpus("bmp/b/badbitcount.bmp"),
                                             corpus("flic/a.fli"),               corpus("flic/malformed/05r01.fli"),
                                             corpus("bmp/g/pal4rle.bmp"),        corpus("pcx/pil184.pcx")};
    for (const std::string format : {"png", "gif"}) {
        std::string said;
        std::map<std::string, std::vector<uint8_t>> written;
        for (const std::string& in : inputs) {
            // The single conversion writes to the very path the batch will use, so a message that
            // names the output reads the same in both.
            const std::string to = (out / (stem(in) + "." + format)).string();
            const ToolRun one = pwtool({"convert", "--format", format, "--", in, to}, tmp.path());
            said += one.err;
            // An input that is refused leaves no file and so gets no entry, which makes the map's
            // size the number of files the batch should write.
            if (fs::exists(to)) written[to] = pwtest::readBytes(to);
            // With the file gone, one found after the batch must be the batch's own. Removing a
            // path that does not exist is no error.
            fs::remove(to);
        }
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), inputs.begin(), inputs.end());
        // There is no -q here, since the messages are what is compared.
        args.insert(args.end(), {"-o", out.string(), "--format", format, "--jobs", "4"});
        const ToolRun batch = pwtool(args, tmp.path());
        EXPECT_EQ(batch.status, 1) << format;
        // The single runs' messages were joined in input order, so the batch must keep that order
        // whichever of its workers finishes first.
        EXPECT_EQ(batch.err, said) << format;
        for (const auto& [to, bytes] : written) EXPECT_EQ(pwtest::readBytes(to), bytes) << to;
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(out)) files += entry.is_regular_file();
        // The loop above finds missing or differing outputs; the count finds extra ones, such as a
        // file left for a refused input.
        EXPECT_EQ(files, written.size()) << format;
        // The next format counts files too, so it must start from an empty folder.
        fs::remove_all(out);
        fs::create_directories(out);
    }
}

TEST(PwtoolBatch, RefusesASecondInputOfTheSameNameRatherThanWriteOverTheFirst) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    const fs::path out = tmp.path() / "out";
    fs::create_directories(out);
    // The PCX picture takes the stem of the BMP, so two different pictures from different folders
    // both lead to pal8.png.
    fs::copy_file(corpus("pcx/pil184.pcx"), tmp.file("pal8.pcx"));
    const ToolRun r = pwtool({"convert", corpus("bmp/g/pal8.bmp"), tmp.file("pal8.pcx"), "-o", out.string()},
                             tmp.path());
    EXPECT_EQ(r.status, 1);
    // The message names the refused input, the shared output and the input that already has it.
    EXPECT_NE(r.err.find("pwtool: " + tmp.file("pal8.pcx") + ": not written: " + (out / "pal8.png").string() +
                         " is the output of " + corpus("bmp/g/pal8.bmp") + "."),
              std::string::npos)
        << r.err;
    ToolRun alone = pwtool({"convert", corpus("bmp/g/pal8.bmp"), tmp.file("alone.png")}, tmp.path());
    ASSERT_EQ(alone.status, 0);
    // Equal bytes show that pal8.png still holds the BMP's picture and not the PCX's.
    EXPECT_EQ(pwtest::readBytes((out / "pal8.png").string()), pwtest::readBytes(tmp.file("alone.png")));
}

// No corpus is needed: a.bmp and b.png are never created, and each case expects a complaint about
// the folder or the arguments, not about a picture.
TEST(PwtoolBatch, RefusesAFolderThatIsNotThereAndJobsWithoutOne) {
    pwtest::TempFolder tmp;
    const struct {
        std::vector<std::string> args;
        int status;
        std::string said;
    } cases[] = {
        {{"convert", "a.bmp", "-o", tmp.file("nowhere")}, 1, tmp.file("nowhere") + ": is not a folder."},
        {{"convert", "a.bmp", "b.png", "--jobs", "4"}, 2, "--jobs goes with -o DIR"},
        {{"convert", "a.bmp", "-o", tmp.path().string(), "--jobs", "0"}, 2, "--jobs takes a number of workers"},
        {{"convert", "-o", tmp.path().string()}, 2, "convert -o DIR takes one or more inputs"},
    };
    for (const auto& c : cases) {
        const ToolRun r = pwtool(c.args, tmp.path());
        EXPECT_EQ(r.status, c.status) << c.said;
        // The text is searched for anywhere in the error output, so words around it may change.
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

}  // namespace
