// SPDX-License-Identifier: MIT
// pwimage: reads its command line, chooses the display and runs the program.
#include <cstdio>
#include <filesystem>

#include "app_state.h"
#include "arguments.h"
#include "file_list.h"
#include "platform/headless/headless.h"
#include "platform/session.h"

namespace {

// A full path, as the Open dialog gives one: the current folder before a relative name.
std::vector<std::string> fullPaths(const std::vector<std::string>& files) {
    std::vector<std::string> out;
    for (const std::string& file : files) {
        std::error_code failed;
        std::filesystem::path full = std::filesystem::absolute(file, failed);
        out.push_back(failed ? file : full.string());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const ProgramArguments arguments = parseArguments(argc, argv);
    switch (arguments.action) {
        case ProgramArguments::Action::Help: std::fputs(kProgramUsage, stdout); return 0;
        case ProgramArguments::Action::Version: std::puts(kProgramVersion); return 0;
        case ProgramArguments::Action::Fail:
            std::fprintf(stderr, "pwimage: %s\n%s", arguments.error.c_str(), kProgramUsage);
            return 2;
        case ProgramArguments::Action::Run: break;
    }
    platform::Session session;
    if (arguments.headless) {
        session.useHeadless(24);
    } else if (!session.useDesktop(argc, argv)) {
        std::fprintf(stderr, "pwimage: %s\n", session.whyNoDesktop().c_str());
        return 1;
    }
    BrowseFiles(fullPaths(arguments.files));
    return ProgramEntry(1, 0, nullptr, SW_SHOWNORMAL);
}
