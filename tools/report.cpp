// SPDX-License-Identifier: MIT
#include "report.h"

#include <unistd.h>

#include <cstdio>

namespace {

// Composes pwtool's messages and sends them through tell, to standard error or to the string that
// the calling thread gathers into. The quiet flag is one for the process, the gathering target one
// per thread.
bool quietly = false;
// Not owned: the string must live until its thread sets null or another.
thread_local std::string* gathered = nullptr;

void tell(const std::string& text) {
    if (gathered)
        gathered->append(text);
    else
        std::fputs(text.c_str(), stderr);
}

}  // namespace

std::string sentence(std::string text) {
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

void setQuiet(bool quiet) { quietly = quiet; }

void gatherMessages(std::string* into) { gathered = into; }

int fail(const std::string& file, const std::string& why) {
    tell("pwtool: " + file + ": " + sentence(why) + "\n");
    return kExitFileFailed;
}

void warn(const std::string& file, const std::string& why) {
    if (!quietly) tell("pwtool: " + file + ": warning: " + sentence(why) + "\n");
}

void note(const std::string& file, const std::string& what) {
    if (!quietly) tell("pwtool: " + file + ": " + sentence(what) + "\n");
}

// Whether to show is settled here once; a later setQuiet or gatherMessages does not change it.
Progress::Progress(const std::string& file, long total)
    : file_(file), total_(total), shown_(!quietly && !gathered && isatty(STDERR_FILENO)) {}

Progress::~Progress() { end(); }

void Progress::at(long frame) {
    if (!shown_) return;
    std::fprintf(stderr, "\rpwtool: %s: frame %ld of %ld", file_.c_str(), frame, total_);
    open_ = true;
}

// Clearing open_ keeps the destructor from ending the line again after an explicit end.
void Progress::end() {
    if (open_) std::fputc('\n', stderr);
    open_ = false;
}

std::string asFrames(long count) {
    return std::to_string(count) + (count == 1 ? " frame" : " frames");
}
