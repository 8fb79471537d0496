// SPDX-License-Identifier: MIT
#include "signal_cleanup.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

namespace {

// The signals whose default course ends the program and that a handler can take.
constexpr int kEnding[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ};
constexpr int kFilesInAFolder = 2;  // standard input's copy, standard output's file

enum State : int { kFree, kFilling, kArmed };

// One folder and its files, in plain arrays that the handler reads without a lock or an
// allocation. A name is complete before the count that shows it grows.
struct Watched {
    std::atomic<int> state{kFree};
    std::atomic<int> files{0};
    char folder[PATH_MAX] = {};
    char file[kFilesInAFolder][PATH_MAX] = {};
};

// The program's own table: the handler is one for the process, as signals are.
Watched watched[4];
struct sigaction before[sizeof kEnding / sizeof kEnding[0]];
std::once_flag installed;

void removeWatched() {
    for (Watched& w : watched) {
        if (w.state.load(std::memory_order_acquire) != kArmed) continue;
        const int files = w.files.load(std::memory_order_acquire);
        for (int i = 0; i < files; ++i) unlink(w.file[i]);
        rmdir(w.folder);
    }
}

// Removes the names, then gives the signal the course it had before: the default
// (which ends the program once this returns), or a handler that was there first.
void onEndingSignal(int signal) {
    const int saved = errno;
    removeWatched();
    for (size_t i = 0; i < sizeof kEnding / sizeof kEnding[0]; ++i)
        if (kEnding[i] == signal) sigaction(signal, &before[i], nullptr);
    raise(signal);
    errno = saved;
}

void install() {
    for (size_t i = 0; i < sizeof kEnding / sizeof kEnding[0]; ++i) {
        if (sigaction(kEnding[i], nullptr, &before[i]) != 0) continue;
        // Ignored when the program began: the user asked it to go on.
        if (!(before[i].sa_flags & SA_SIGINFO) && before[i].sa_handler == SIG_IGN) continue;
        struct sigaction ours {};
        ours.sa_handler = onEndingSignal;
        sigfillset(&ours.sa_mask);
        sigaction(kEnding[i], &ours, nullptr);
    }
}

bool copyName(char* into, const std::string& name) {
    if (name.size() >= PATH_MAX) return false;
    std::memcpy(into, name.c_str(), name.size() + 1);
    return true;
}

}  // namespace

SignalCleanup::~SignalCleanup() { forget(); }

bool SignalCleanup::watchFolder(const std::string& folder) {
    forget();
    for (int i = 0; i < static_cast<int>(sizeof watched / sizeof watched[0]); ++i) {
        int free = kFree;
        if (!watched[i].state.compare_exchange_strong(free, kFilling)) continue;
        if (!copyName(watched[i].folder, folder)) {
            watched[i].state.store(kFree);
            return false;
        }
        watched[i].files.store(0);
        std::call_once(installed, install);
        watched[i].state.store(kArmed, std::memory_order_release);
        slot_ = i;
        return true;
    }
    return false;
}

bool SignalCleanup::watchFile(const std::string& path) {
    if (slot_ < 0) return false;
    Watched& w = watched[slot_];
    const int files = w.files.load();
    if (files >= kFilesInAFolder || !copyName(w.file[files], path)) return false;
    w.files.store(files + 1, std::memory_order_release);
    return true;
}

void SignalCleanup::forget() {
    if (slot_ >= 0) watched[slot_].state.store(kFree, std::memory_order_release);
    slot_ = -1;
}
