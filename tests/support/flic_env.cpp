// SPDX-License-Identifier: MIT
#include "flic_env.h"

#include <cstring>
#include <filesystem>

namespace pwtest {

// Sets up a kit with an open buffer for flic tests, and gives them ways to fill it, look at it and
// load flics from scratch files.
void identityRemap() {
    for (int v = 0; v < 256; ++v) flicRemap[v] = static_cast<uint8_t>(v);
}

// The count includes the descriptor that the listing itself uses, so compare two counts rather
// than read one alone.
int openFileCount() {
    int n = 0;
    for (auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

FlicKit::FlicKit(uint16_t bufferWidth, uint16_t bufferHeight, int depth) : env(depth) {
    // Shown, so that it is the active window that playback pastes into.
    ShowWindow(env.bindKit(), SW_SHOW);
    buffer = pwBufferCreate(bufferWidth, bufferHeight);
    pwBufferOpen(buffer);
    pwBufferColors();
}

// The buffer is closed before it is freed, and the kit shuts down last.
FlicKit::~FlicKit() {
    pwBufferClose();
    pwBufferFree(buffer);
    pwShutdown();
}

uint8_t& FlicKit::pixel(int x, int y) const {
    return pwState.bits[static_cast<size_t>(pwState.maxY - y) * pwState.stride + static_cast<size_t>(x)];
}

void FlicKit::fill(uint8_t value) const { std::memset(pwState.bits, value, pwState.pixelCount); }

std::string FlicKit::save(const std::string& name, const flic::Bytes& bytes) {
    std::string path = env.folder.file(name);
    flic::save(path, bytes);
    return path;
}

FlicContext FlicKit::open(const flic::Bytes& bytes, const std::string& name) {
    FlicContext ctx{};
    std::string path = save(name, bytes);
    // EXPECT_EQ does not stop the test, so the context is returned even after a failed open.
    EXPECT_EQ(pwFlicOpen(path.c_str(), &ctx), 0) << path;
    return ctx;
}

// Moving by 0 from the current place reports the position without changing it.
long FlicKit::filePosition(HFILE file) { return _llseek(file, 0, 1); }

}  // namespace pwtest
