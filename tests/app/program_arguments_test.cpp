// SPDX-License-Identifier: MIT
// pwimage's command line: files in order, the options pwtool users know, and "--".
#include <gtest/gtest.h>

#include <vector>

#include "app/arguments.h"

namespace {

ProgramArguments parsed(std::vector<std::string> words) {
    std::vector<char*> argv{const_cast<char*>("pwimage")};
    // By reference, because argv points into these strings: a copy made for each turn would be
    // gone before parseArguments reads it.
    for (std::string& w : words) argv.push_back(w.data());
    return parseArguments(static_cast<int>(argv.size()), argv.data());
}

using Action = ProgramArguments::Action;

TEST(ProgramArguments, FilesComeInTheirOrderAndOptionsEndAtTwoDashes) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> files;
        bool headless;
    };
    // A single "-" counts as a file. The "--" itself is not listed, and after it even "--help" is
    // a file name.
    const Case cases[] = {
        {{}, {}, false},
        {{"b.pcx", "a.bmp", "-"}, {"b.pcx", "a.bmp", "-"}, false},
        {{"--headless", "anim.fli"}, {"anim.fli"}, true},
        {{"--", "--help", "-x.bmp"}, {"--help", "-x.bmp"}, false},
    };
    for (const Case& c : cases) {
        const ProgramArguments a = parsed(c.words);
        EXPECT_EQ(a.action, Action::Run);
        EXPECT_EQ(a.files, c.files);
        EXPECT_EQ(a.headless, c.headless);
    }
}

TEST(ProgramArguments, HelpVersionAndUnknownOptionsAreTheirOwnActions) {
    // An option is still seen after a file name, so the order of the two does not matter.
    EXPECT_EQ(parsed({"a.bmp", "--help"}).action, Action::Help);
    EXPECT_EQ(parsed({"-h"}).action, Action::Help);
    EXPECT_EQ(parsed({"--version"}).action, Action::Version);
    const ProgramArguments wrong = parsed({"a.bmp", "--fullscreen"});
    EXPECT_EQ(wrong.action, Action::Fail);
    // The error quotes the option as typed and leaves out the file before it.
    EXPECT_EQ(wrong.error, "unknown option --fullscreen");
}

}  // namespace
