// SPDX-License-Identifier: MIT
#include "fuzz_env.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/headless/headless.h"
#include "platform/session.h"

namespace fuzz {

namespace {

// In the temporary folder ($TMPDIR, else /tmp), where scripts/fuzz gives each run a
// folder of its own and removes it however the run ended.
std::string scratch(const char* what) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp";
    path += "/pwfuzz-";
    // The process id keeps the files of targets running side by side in one folder apart.
    path += std::to_string(getpid());
    path += '-';
    path += what;
    return path;
}

// A run that ends normally (a replay, a fuzzer's -runs) takes its scratch files with it.
void removeScratch() {
    // Both paths are built anew because the static strings in inputFile and outputFile, first made
    // after bindOnce registers this handler, are already destroyed when it runs.
    std::remove(scratch("in").c_str());
    std::remove(scratch("out").c_str());
}

LRESULT plainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

}  // namespace

void bindOnce() {
    // Each target calls this for every input, so the window and session must outlast one call.
    static bool bound = false;
    if (bound) return;
    bound = true;
    std::atexit(removeScratch);
    static platform::Session session;
    session.useHeadless(24, 64, 48);
    WNDCLASS cls{};
    cls.lpfnWndProc = &plainProc;
    cls.hbrBackground = GetStockObject(WHITE_BRUSH);
    cls.lpszClassName = "PwFuzz";
    RegisterClass(&cls);
    HWND window = CreateWindow("PwFuzz", "fuzz", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 0, nullptr);
    pwSetDC(GetDC(window));
    pwRealize(pwDefaultPalette());
    pwInit();
}

const char* inputFile(const uint8_t* data, size_t size) {
    // Made once, so the returned pointer stays good across inputs while the file itself is
    // overwritten.
    static const std::string path = scratch("in");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        // An empty input still leaves an empty file, since opening with wb has cut off the
        // previous one.
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path.c_str();
}

const char* outputFile() {
    static const std::string path = scratch("out");
    return path.c_str();
}

void inputToMemory(const uint8_t* data, size_t size) {
    size_t n = size < pwState.ioSize ? size : pwState.ioSize;
    // Clearing first keeps a longer earlier input's tail from showing behind a shorter one; input
    // past ioSize is cut off.
    std::memset(pwState.ioBuffer, 0, pwState.ioSize);
    if (n) std::memcpy(pwState.ioBuffer, data, n);
}

int16_t openBuffer(unsigned choice) {
    static const uint16_t sizes[][2] = {{1, 1}, {7, 5}, {64, 48}, {321, 203}, {2, 700}};
    // Any choice is valid: 8 % 5 is 3, which gives 321 by 203.
    const auto& s = sizes[choice % (sizeof sizes / sizeof sizes[0])];
    int16_t handle = pwBufferCreate(s[0], s[1]);
    pwBufferOpen(handle);
    pwBufferColors();
    return handle;
}

void freeBuffers() {
    pwBufferClose();
    // Going through every slot lets callers drop the handles they were given.
    for (int16_t i = 0; i < kPwSlots; ++i) pwBufferFree(i);
}

void placeCursor(unsigned choice) {
    // The corner cases follow the open buffer, so open it first: at 64 by 48, choice 4 gives (63,
    // 1) and choice 3 gives (64, 48), just outside.
    const int16_t w = static_cast<int16_t>(pwState.width), h = static_cast<int16_t>(pwState.height);
    const int16_t at[][2] = {{0, 0}, {-3, -2}, {-32768, 5}, {w, h}, {static_cast<int16_t>(w - 1), 1},
                             {2, static_cast<int16_t>(h - 1)}, {32767, 32767}};
    const auto& p = at[choice % (sizeof at / sizeof at[0])];
    pwMoveTo(p[0], p[1]);
}

}  // namespace fuzz
