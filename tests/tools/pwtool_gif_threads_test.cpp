// SPDX-License-Identifier: MIT
// convert IN OUT.gif --jobs N: the threads one conversion codes its GIF's frames on. The
// file is the same byte for byte on one thread, on many and on the default.
#include <gtest/gtest.h>

#include "support/bmp_fixture.h"
#include "support/headless_env.h"
#include "tool_run.h"

namespace {

using pwtest::corpus;
using pwtest::pwtool;

TEST(PwtoolGifThreads, AFlicsGifIsTheSameOnOneThreadAndOnMany) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    for (const std::string flic : {"flic/a.fli", "flic/2422.flc"}) {
        ASSERT_EQ(pwtool({"convert", corpus(flic), tmp.file("default.gif"), "-q"}, tmp.path()).status, 0) << flic;
        const std::vector<uint8_t> made = pwtest::readBytes(tmp.file("default.gif"));
        ASSERT_FALSE(made.empty()) << flic;
        for (const std::string jobs : {"1", "8"}) {
            const pwtest::ToolRun r =
                pwtool({"convert", corpus(flic), tmp.file("jobs.gif"), "--jobs", jobs, "-q"}, tmp.path());
            ASSERT_EQ(r.status, 0) << flic << " --jobs " << jobs << ": " << r.err;
            EXPECT_TRUE(pwtest::readBytes(tmp.file("jobs.gif")) == made) << flic << " --jobs " << jobs;
        }
    }
    const pwtest::ToolRun png = pwtool({"convert", corpus("flic/a.fli"), tmp.file("a.png"), "--jobs", "2"}, tmp.path());
    EXPECT_EQ(png.status, 2) << png.err;
    EXPECT_NE(png.err.find("--jobs goes with -o DIR, or with a GIF output"), std::string::npos) << png.err;
}

// A flic that ends before its header's count: decoded ahead of the writer, it still
// gives the same frames, the same warning and the same status as on one thread.
TEST(PwtoolGifThreads, ACutOffFlicGivesTheSameGifAndWarningOnOneThreadAndOnMany) {
    PW_NEED_CORPUS();
    pwtest::TempFolder tmp;
    const std::vector<uint8_t> whole = pwtest::readBytes(corpus("flic/2422.flc"));
    ASSERT_GT(whole.size(), 4096u);
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 3 / 5));
    pwtest::writeBytes(tmp.file("cut.flc"), cut);
    const pwtest::ToolRun one = pwtool({"convert", tmp.file("cut.flc"), tmp.file("one.gif"), "--jobs", "1"}, tmp.path());
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_NE(one.err.find("the file ends after"), std::string::npos) << one.err;
    for (const std::string jobs : {"2", "8"}) {
        const pwtest::ToolRun many =
            pwtool({"convert", tmp.file("cut.flc"), tmp.file("many.gif"), "--jobs", jobs}, tmp.path());
        EXPECT_EQ(many.status, one.status) << "--jobs " << jobs << ": " << many.err;
        EXPECT_EQ(many.err, one.err) << "--jobs " << jobs;
        EXPECT_TRUE(pwtest::readBytes(tmp.file("many.gif")) == pwtest::readBytes(tmp.file("one.gif"))) << "--jobs " << jobs;
    }
}

}  // namespace
