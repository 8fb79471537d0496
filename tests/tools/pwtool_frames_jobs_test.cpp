// SPDX-License-Identifier: MIT
// pwtool frames on several workers writes what one worker writes: the same files, byte
// for byte, the same messages and the same status, for whole flics, damaged ones and a
// write that fails partway; and --jobs takes only a number of workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/bmp_fixture.h"
#include "support/headless_env.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using pwtest::corpus;
using pwtest::pwtool;
using pwtest::ToolRun;

// Every file in folder by name, with its bytes.
std::map<std::string, std::vector<uint8_t>> filesIn(const fs::path& folder) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) files[e.path().filename().string()] = pwtest::readBytes(e.path());
    return files;
}

struct FramesRun {
    ToolRun run;
    std::map<std::string, std::vector<uint8_t>> files;
};

// frames of flic into tmp/out through the same pattern each time (messages name it),
// on jobs workers ("" for the default); the folder is emptied first, except for the
// files in earlier, which stand there before the run, and a folder (not empty) named
// blocked, where a frame cannot be put.
FramesRun framesOn(const std::string& jobs, const std::string& flic, const std::string& extension,
                   const pwtest::TempFolder& tmp, const std::string& blocked = "",
                   const std::map<std::string, std::vector<uint8_t>>& earlier = {}) {
    const fs::path out = tmp.path() / "out";
    fs::remove_all(out);
    fs::create_directory(out);
    for (const auto& [name, bytes] : earlier) pwtest::writeBytes((out / name).string(), bytes);
    if (!blocked.empty()) {
        fs::create_directory(out / blocked);
        pwtest::writeBytes((out / blocked / "kept").string(), {'k'});
    }
    std::vector<std::string> args = {"frames", flic, (out / ("%04d." + extension)).string()};
    if (!jobs.empty()) args.insert(args.end(), {"--jobs", jobs});
    FramesRun r{pwtool(args, tmp.path()), {}};
    r.files = filesIn(out);
    return r;
}

void expectSameRun(const FramesRun& one, const FramesRun& many, const std::string& what) {
    EXPECT_EQ(many.run.status, one.run.status) << what;
    EXPECT_EQ(many.run.err, one.run.err) << what;
    ASSERT_EQ(many.files.size(), one.files.size()) << what;
    for (const auto& [name, bytes] : one.files) {
        const auto found = many.files.find(name);
        ASSERT_NE(found, many.files.end()) << what << ": " << name << " is missing";
        EXPECT_TRUE(found->second == bytes) << what << ": " << name << " differs";
    }
}

TEST(PwtoolFramesJobs, EightWorkersAndOneAWriteTheSameFilesAndMessagesForRealFlics) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    for (const char* flic : {"flic/a.fli", "flic/2422.flc"})
        for (const char* extension : {"png", "bmp"}) {
            const std::string what = std::string(flic) + " to " + extension;
            const FramesRun one = framesOn("1", corpus(flic), extension, tmp);
            ASSERT_EQ(one.run.status, 0) << what << ": " << one.run.err;
            ASSERT_GT(one.files.size(), 1u) << what;
            expectSameRun(one, framesOn("8", corpus(flic), extension, tmp), what + ", --jobs 8");
            expectSameRun(one, framesOn("", corpus(flic), extension, tmp), what + ", a worker a core");
        }
}

// Each damaged flic of the corpus, and a.fli cut off partway, ends where one worker ends
// it: at a refused first frame, or with the warning that the file ends early.
TEST(PwtoolFramesJobs, ADamagedFlicStopsAndIsToldOnEightWorkersAsOnOne) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    std::vector<uint8_t> cut = pwtest::readBytes(corpus("flic/a.fli"));
    cut.resize(cut.size() / 2);
    pwtest::writeBytes(tmp.file("cut.fli"), cut);
    std::vector<std::string> flics = {tmp.file("cut.fli")};
    for (const auto& e : fs::directory_iterator(corpus("flic/malformed"))) flics.push_back(e.path().string());
    std::sort(flics.begin(), flics.end());
    bool warned = false, refused = false;
    for (const std::string& flic : flics) {
        const FramesRun one = framesOn("1", flic, "bmp", tmp);
        warned = warned || (one.run.status == 0 && one.run.err.find("warning") != std::string::npos);
        refused = refused || one.run.status == 1;
        expectSameRun(one, framesOn("8", flic, "bmp", tmp), flic);
    }
    // Both endings were met.
    EXPECT_TRUE(warned);
    EXPECT_TRUE(refused);
    const FramesRun cutOne = framesOn("1", tmp.file("cut.fli"), "bmp", tmp);
    EXPECT_NE(cutOne.run.err.find("the file ends after"), std::string::npos) << cutOne.run.err;
}

// A frame partway that cannot be put in place (a folder stands at its name): no later
// frame is written, though workers encode later ones before the failure is known; the
// later frames' earlier files stay.
TEST(PwtoolFramesJobs, AFrameThatCannotBeWrittenEndsTheRunThereOnManyWorkersAsOnOne) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    const FramesRun whole = framesOn("1", corpus("flic/a.fli"), "png", tmp);
    ASSERT_EQ(whole.run.status, 0) << whole.run.err;
    ASSERT_GT(whole.files.size(), 40u);
    const std::string failing = std::next(whole.files.begin(), 20)->first;
    // Every later frame's file stands there already, and must stay.
    std::map<std::string, std::vector<uint8_t>> earlier;
    for (auto at = whole.files.upper_bound(failing); at != whole.files.end(); ++at) earlier[at->first] = {'o', 'l', 'd'};
    const FramesRun one = framesOn("1", corpus("flic/a.fli"), "png", tmp, failing, earlier);
    EXPECT_EQ(one.run.status, 1);
    EXPECT_NE(one.run.err.find(failing + ": cannot be written: Is a directory"), std::string::npos) << one.run.err;
    // The frames before the failing one, as a whole run writes them, and the earlier files.
    std::map<std::string, std::vector<uint8_t>> kept(whole.files.begin(), whole.files.find(failing));
    kept.insert(earlier.begin(), earlier.end());
    expectSameRun(FramesRun{one.run, kept}, one, "--jobs 1");
    // Sixteen workers keep many frames past the failing one in flight when it fails.
    expectSameRun(one, framesOn("16", corpus("flic/a.fli"), "png", tmp, failing, earlier), "--jobs 16");
}

TEST(PwtoolFramesJobs, JobsTakesOnlyANumberOfWorkersFromOne) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    for (const char* jobs : {"0", "-2", "many", "4x", "1025"}) {
        const FramesRun r = framesOn(jobs, corpus("flic/a.fli"), "bmp", tmp);
        EXPECT_EQ(r.run.status, 2) << jobs;
        EXPECT_EQ(r.run.err.rfind("pwtool: --jobs takes a number of workers from 1 to 1024\n", 0), 0u) << r.run.err;
        EXPECT_TRUE(r.files.empty()) << jobs;
    }
}

}  // namespace
