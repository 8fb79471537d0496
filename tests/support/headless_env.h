// SPDX-License-Identifier: MIT
// Test helpers: a fresh headless platform, a clean kit and program state, a window to
// draw into, and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/headless_program.h"
#include "kit/core/pixelwren.h"
#include "platform/headless/headless.h"
#include "platform/input.h"

namespace pwtest {

// Puts the kit back as it is when the program starts.
void resetKit();

// A scratch folder, removed again with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Makes a folder the current one for its lifetime.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder);
    ~InFolder();

private:
    std::filesystem::path previous_;
};

// A fresh headless platform and kit, started as the program is, with a scratch folder
// as the current one and as the system folder. When wing is true, the probe finds
// WING.DLL in the current folder.
class Headless {
public:
    explicit Headless(int depth = 24, bool wing = false, int clientWidth = 64, int clientHeight = 48);
    ~Headless();
    platform::HeadlessBackend& screen() { return program_.screen(); }
    HeadlessProgram& program() { return program_; }

    // A plain window whose DC the kit is bound to, with the default palette realized
    // and pwInit done: the program's start without its buffer.
    HWND bindKit();
    HWND window() const { return window_; }
    HPALETTE palette() const { return palette_; }
    // The colour shown at (x, y) of the window, 0xRRGGBB.
    uint32_t shown(int x, int y) const;
    // True when every pixel of the client area shows this colour.
    bool allShown(uint32_t rgb) const;

    TempFolder folder;

private:
    // Left after the program, which may still use the current folder as it ends.
    std::unique_ptr<InFolder> inFolder_;
    HeadlessProgram program_;
    HWND window_ = 0;
    HPALETTE palette_ = 0;
};

// Where the shared real-world files are; empty when this clone has none.
std::string corpusDir();

}  // namespace pwtest

// Skips a test when the shared corpus is missing, and says so.
#define PW_NEED_CORPUS()                                                              \
    do {                                                                              \
        if (pwtest::corpusDir().empty()) GTEST_SKIP() << "no ../shared/corpus here";  \
    } while (0)
