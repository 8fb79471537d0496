// SPDX-License-Identifier: MIT
// Soak: the headless program opens, plays and saves every corpus file over and over for
// the given seconds, and fails if its memory (RSS) or its open file handles grow.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "platform/headless/headless.h"
#include "platform/session.h"
#include "platform/test_hooks.h"

namespace fs = std::filesystem;

namespace {

// Under the address sanitizer freed blocks wait in its quarantine, and RSS grows until
// that is full however long the warm-up ran (the rounds are fast enough now that two do
// not fill it); emptying it before each reading leaves what is live. Without the
// sanitizer the function is not there.
extern "C" void __sanitizer_purge_allocator() __attribute__((weak));

long residentKiB() {
    if (__sanitizer_purge_allocator) __sanitizer_purge_allocator();
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int openHandles() {
    int n = 0;
    for (auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

struct Picture {
    std::string path;
    UINT open;
};

std::vector<Picture> corpusFiles(const fs::path& corpus) {
    std::vector<Picture> out;
    for (auto& e : fs::recursive_directory_iterator(corpus)) {
        if (!e.is_regular_file()) continue;
        std::string ext = e.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".bmp") out.push_back({e.path().string(), kCmdBmpOpen});
        if (ext == ".pcx") out.push_back({e.path().string(), kCmdPcxOpen});
        if (ext == ".fli" || ext == ".flc") out.push_back({e.path().string(), kCmdFlicOpen});
    }
    return out;
}

class Soak {
public:
    explicit Soak(const fs::path& scratch) : scratch_(scratch) {
        screen_ = &session_.useHeadless(8, 320, 200);
        // Frames do not wait: each clock reading lies the longest delay after the last.
        platform::setTickSource([t = DWORD{0}]() mutable { return t += 0xFFFF; });
        // Play runs until Escape: hold it down once 40 frames were shown.
        screen_->onSurfaceChanged = [this](HWND) {
            if (playing_ && ++shown_ >= 40) screen_->setKeyDown(VK_ESCAPE, true);
        };
        window_ = CreateMainWindow(1, 0, SW_SHOWNORMAL);
    }
    ~Soak() {
        if (IsWindow(window_)) DestroyWindow(window_);
    }

    void command(UINT id) {
        SendMessage(window_, WM_COMMAND, id, 0);
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) DispatchMessage(&msg);
        screen_->messageBoxes.clear();
        screen_->dialogsShown.clear();
        // A command that refused before its dialog leaves its answer; kept, it would be
        // the next command's, and a Make could then write over the corpus file just opened.
        screen_->forgetAnswers();
    }

    void round(const Picture& p) {
        screen_->answerDialog(p.path);
        command(p.open);
        if (p.open == kCmdFlicOpen) {
            for (int k = 0; k < 5; ++k) command(kCmdFlicFrame);
            playing_ = true;
            shown_ = 0;
            command(kCmdFlicPlay);
            playing_ = false;
            screen_->setKeyDown(VK_ESCAPE, false);
            command(kCmdFlicReset);
            command(kCmdFlicInfo);
        } else {
            command(p.open + 2);  // Info
        }
        screen_->answerDialog((scratch_ / "soak.bmp").string());
        command(kCmdBmpMake);
        screen_->answerDialog((scratch_ / "soak.pcx").string());
        command(kCmdPcxMake);
    }

private:
    fs::path scratch_;
    platform::Session session_;
    platform::HeadlessBackend* screen_ = nullptr;
    HWND window_ = 0;
    bool playing_ = false;
    int shown_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 120;
    const fs::path corpus = argc > 2 ? argv[2] : PW_CORPUS_DIR;
    if (!fs::is_directory(corpus)) {
        std::printf("soak: no corpus at %s; nothing to do\n", corpus.c_str());
        return 0;
    }
    const fs::path scratch = fs::temp_directory_path() / ("pwsoak-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    const std::vector<Picture> files = corpusFiles(corpus);
    int status = 0;
    {
        ResetAppState();
        Soak soak(scratch);
        // Two warm-up rounds settle what is allocated once and how the allocator lays out
        // the blocks that come and go.
        for (int warm = 0; warm < 2; ++warm)
            for (const Picture& p : files) soak.round(p);
        const long rss0 = residentKiB();
        const int fds0 = openHandles();
        const auto start = std::chrono::steady_clock::now();
        long rounds = 0, rssPeak = rss0;
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
            for (const Picture& p : files) soak.round(p);
            ++rounds;
            rssPeak = std::max(rssPeak, residentKiB());
        }
        const long rss1 = residentKiB();
        const int fds1 = openHandles();
        std::printf("soak: %zu files, %ld rounds in %.0f s; RSS %ld KiB -> %ld KiB (peak %ld); "
                    "open handles %d -> %d\n",
                    files.size(), rounds, seconds, rss0, rss1, rssPeak, fds0, fds1);
        // RSS may wander by a little as the allocator settles; a leak grows with the
        // rounds.
        if (fds1 > fds0) {
            std::printf("soak: open file handles grew\n");
            status = 1;
        }
        if (rss1 > rss0 + 8 * 1024) {
            std::printf("soak: memory grew by %ld KiB\n", rss1 - rss0);
            status = 1;
        }
    }
    fs::remove_all(scratch);
    return status;
}
