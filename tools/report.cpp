// SPDX-License-Identifier: MIT
#include "report.h"

#include <unistd.h>

#include <cstdio>

namespace {

bool quietly = false;

}  // namespace

std::string sentence(std::string text) {
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

void setQuiet(bool quiet) { quietly = quiet; }

int fail(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "pwtool: %s: %s\n", file.c_str(), sentence(why).c_str());
    return kExitFileFailed;
}

void warn(const std::string& file, const std::string& why) {
    if (!quietly)
        std::fprintf(stderr, "pwtool: %s: warning: %s\n", file.c_str(), sentence(why).c_str());
}

void note(const std::string& file, const std::string& what) {
    if (!quietly) std::fprintf(stderr, "pwtool: %s: %s\n", file.c_str(), sentence(what).c_str());
}

Progress::Progress(const std::string& file, long total)
    : file_(file), total_(total), shown_(!quietly && isatty(STDERR_FILENO)) {}

Progress::~Progress() { end(); }

void Progress::at(long frame) {
    if (!shown_) return;
    std::fprintf(stderr, "\rpwtool: %s: frame %ld of %ld", file_.c_str(), frame, total_);
    open_ = true;
}

void Progress::end() {
    if (open_) std::fputc('\n', stderr);
    open_ = false;
}

std::string asFrames(long count) {
    return std::to_string(count) + (count == 1 ? " frame" : " frames");
}
