// SPDX-License-Identifier: MIT
// The temporary files of standard input and output removed when a signal ends the
// program: their names are set down beforehand, and the handler only unlinks them,
// removes their folder and takes the signal's default course. A signal that the
// program was started ignoring (nohup's SIGHUP) stays ignored. SIGKILL cannot be
// caught: what it leaves stays.
#pragma once

#include <string>

class SignalCleanup {
public:
    SignalCleanup() = default;
    ~SignalCleanup();
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;

    // The folder to remove, and the files in it that may stand there; false when the
    // names do not fit or every place for them is taken (then nothing is watched).
    bool watchFolder(const std::string& folder);
    bool watchFile(const std::string& path);
    // Forgets the names, once they are gone by other means.
    void forget();

private:
    int slot_ = -1;
};
