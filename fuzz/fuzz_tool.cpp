// SPDX-License-Identifier: MIT
// pwtool's commands, run in process on the fuzzed file as IN: info (plain and JSON),
// convert to each format and to standard output, frames, thumbnail, flic and palette.
// The input's last byte picks the command, so that the front stays a file; a replay of
// kept inputs (PW_EVERY_COMMAND) runs every command on each. Sizes may
// reach 65535 each way; the readers are held to few pixels and frames, so that every
// input fits the fuzzer's memory and second, and what goes past them is a fault.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_env.h"
#include "pwtool_main.h"
#include "reader_limits.h"
#include "report.h"

namespace {

namespace fs = std::filesystem;

// Each of pwtool's commands; IN and the outputs' folder are filled in.
const std::vector<std::vector<std::string>> kCommands = {
    {"info", "IN"},
    {"info", "--json", "IN"},
    {"convert", "IN", "OUT/o.bmp"},
    {"convert", "IN", "OUT/o.pcx"},
    {"convert", "IN", "OUT/o.png"},
    {"convert", "IN", "OUT/o.gif"},
    {"convert", "IN", "OUT/o.flc"},
    {"convert", "IN", "OUT/o.fli", "--delay", "50"},
    {"convert", "IN", "-", "--format", "png"},
    {"convert", "IN", "OUT/o.png", "--dither"},
    {"convert", "IN", "OUT/o.bmp", "--frame", "3"},
    {"frames", "IN", "OUT/f%d.bmp", "--count", "3"},
    {"frames", "IN", "OUT/f%02d.png"},
    {"thumbnail", "IN", "OUT/t.png"},
    {"thumbnail", "-s", "7", "IN", "OUT/t.png"},
    {"flic", "OUT/o.flc", "IN", "IN"},
    {"flic", "OUT/o.fli", "--round-colors", "IN"},
    {"palette", "IN", "OUT/p.gpl"},
    {"palette", "IN", "OUT/p.png"},
};

// The folder of this process's outputs, made once.
const fs::path& outputs() {
    static const fs::path folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        fs::path made = fs::path(tmp && *tmp ? tmp : "/tmp") / ("pwfuzz-" + std::to_string(getpid()) + "-tool");
        fs::create_directories(made);
        // A run that ends normally (a replay, a fuzzer's -runs) takes the folder with it;
        // its name is kept where no destructor reaches it before the exit handler runs.
        static char name[4096];
        std::snprintf(name, sizeof name, "%s", made.c_str());
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(name, ignored);
        });
        // Sizes up to 65535 each way; pixels, frames and memory within one input's budget.
        capReaderLimits({65535, 65535, 1u << 20, 32, 32u << 20});
        return made;
    }();
    return folder;
}

std::string filledIn(const std::string& word, const std::string& in) {
    if (word == "IN") return in;
    if (word.rfind("OUT/", 0) == 0) return (outputs() / word.substr(4)).string();
    return word;
}

void runCommand(const std::vector<std::string>& command, const std::string& in) {
    const fs::path& folder = outputs();
    std::vector<std::string> words = {"pwtool", "-q"};
    for (const std::string& w : command) words.push_back(filledIn(w, in));
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Errors are gathered rather than printed, so that the fuzzer's log shows faults.
    // What the commands write to standard output goes nowhere, and the replay's own
    // lines come back after.
    std::string told;
    gatherMessages(&told);
    std::fflush(stdout);
    const int kept = dup(STDOUT_FILENO);
    const int none = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (none >= 0) dup2(none, STDOUT_FILENO);
    pwtoolMain(static_cast<int>(words.size()), argv.data());
    std::fflush(stdout);
    if (kept >= 0) dup2(kept, STDOUT_FILENO);
    for (int fd : {kept, none})
        if (fd >= 0) close(fd);
    gatherMessages(nullptr);
    std::error_code ignored;
    for (const auto& e : fs::directory_iterator(folder, ignored)) fs::remove_all(e.path(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = fuzz::inputFile(data, size);
#ifdef PW_EVERY_COMMAND
    for (const std::vector<std::string>& command : kCommands) runCommand(command, in);
#else
    fuzz::Choices choose(data, size);
    runCommand(kCommands[choose.next() % kCommands.size()], in);
#endif
    return 0;
}
