// SPDX-License-Identifier: MIT
// What pwtool tells on standard error, and its exit statuses. A message names one file,
// once, first, and ends as a sentence.
#pragma once

#include <string>

constexpr int kExitDone = 0;
constexpr int kExitFileFailed = 1;  // a file could not be read or written
constexpr int kExitUsage = 2;

// -q: no progress and no warnings; errors are told all the same.
void setQuiet(bool quiet);

// Tells why file failed; gives kExitFileFailed.
int fail(const std::string& file, const std::string& why);
void warn(const std::string& file, const std::string& why);
// Tells what was done to file that the output does not show by itself.
void note(const std::string& file, const std::string& what);

// While into is set, what this thread would tell on standard error is appended to it
// instead (and no progress is shown), so that a batch can tell each input's messages
// whole; null tells on standard error again.
void gatherMessages(std::string* into);

// "frame k of n" on one line of standard error, while it is a terminal and not -q.
class Progress {
public:
    Progress(const std::string& file, long total);
    ~Progress();
    void at(long frame);
    // Leaves the last "frame k of n" on its line, so that a message can follow.
    void end();

private:
    std::string file_;
    long total_;
    bool shown_;
    bool open_ = false;
};

// The text with a full stop at its end, if it had none.
std::string sentence(std::string text);
// "1 frame", "3 frames".
std::string asFrames(long count);
