// SPDX-License-Identifier: MIT
// Global memory, the system folder, strings and the tick counter.
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>

#include "core.h"
#include "test_hooks.h"

namespace platform {

namespace {

// Serves global memory through the shared object table: GlobalAlloc wraps a heap block in a Memory
// object, and the lock, unlock and free calls find it again by handle. The folder and the tick
// source sit in function-local statics, built at first use. While either is empty a default steps
// in: the running program's folder, or a steady clock.
std::string& systemDirectory() {
    static std::string dir;
    return dir;
}

std::function<DWORD()>& tickSource() {
    static std::function<DWORD()> source;
    return source;
}

// The folder that holds the running program stands in for the system folder.
std::string programFolder() {
    char path[PATH_MAX];
    // readlink adds no terminator, so one byte is held back for the zero written below.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "/";
    path[n] = 0;
    std::string p = path;
    size_t cut = p.rfind('/');
    // "/opt/kit/tool" gives "/opt/kit"; "/tool" gives "/", since cutting at 0 would leave an empty
    // string.
    return cut == 0 || cut == std::string::npos ? "/" : p.substr(0, cut);
}

DWORD steadyTicks() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    // Ticks count from the first call. One second is 1,000,000 microseconds and gives 18, the
    // fraction of 18.2 being dropped.
    auto elapsed = duration_cast<microseconds>(steady_clock::now() - start).count();
    // 1,193,180 / 65,536 ticks a second.
    return static_cast<DWORD>(static_cast<unsigned long long>(elapsed) * 1193180ULL /
                              (65536ULL * 1000000ULL));
}

}  // namespace

void setSystemDirectory(const std::string& folder) { systemDirectory() = folder; }

void setTickSource(std::function<DWORD()> source) { tickSource() = std::move(source); }

}  // namespace platform

using namespace platform;

HGLOBAL GlobalAlloc(UINT flags, DWORD size) {
    // A size of 0 still takes one byte, so that a null block means failure alone.
    void* block = (flags & GMEM_ZEROINIT) ? std::calloc(size ? size : 1, 1)
                                          : std::malloc(size ? size : 1);
    if (!block) return 0;
    auto memory = std::make_unique<Memory>();
    memory->block = block;
    memory->size = size;
    HGLOBAL handle = addObject(std::move(memory));
    return handle;  // 0 when the table is full; the block then went with the object
}

void* GlobalLock(HGLOBAL handle) {
    Memory* memory = getObject<Memory>(handle);
    if (!memory) return nullptr;
    ++memory->locks;
    return memory->block;
}

BOOL GlobalUnlock(HGLOBAL handle) {
    Memory* memory = getObject<Memory>(handle);
    if (!memory || memory->locks == 0) return FALSE;
    // After two locks the first unlock gives TRUE and the second FALSE; FALSE also answers a wrong
    // handle.
    return --memory->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    if (!getObject<Memory>(handle)) return handle;
    removeObject(handle);
    return 0;
}

UINT GetSystemDirectory(LPSTR buffer, UINT size) {
    if (systemDirectory().empty()) systemDirectory() = programFolder();
    const std::string& dir = systemDirectory();
    // "/opt" needs 5 bytes: with less room nothing is copied and 5 comes back, while success gives
    // 4.
    if (!buffer || dir.size() + 1 > size) return static_cast<UINT>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<UINT>(dir.size());
}

LPSTR lstrcpy(LPSTR dest, LPCSTR source) { return std::strcpy(dest, source); }

int lstrlen(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

DWORD GetTickCounter() { return tickSource() ? tickSource()() : steadyTicks(); }
