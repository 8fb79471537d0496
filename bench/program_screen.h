// SPDX-License-Identifier: MIT
// The program's own window on the headless screen, driven as a user drives it, so that
// a timed Open is the Open the window does.
#pragma once

#include <string>

#include "app/headless_program.h"

namespace pwbench {

class ProgramScreen {
public:
    // The kit and the program as they are at start, the window created and shown.
    ProgramScreen(int depth, int clientWidth, int clientHeight);

    // Picks a menu item, answering its file dialog with path, and serves the messages
    // it leaves (repaints) as the message loop would.
    void command(UINT id, const std::string& path);
    HWND window() const { return program_.window(); }
    platform::HeadlessBackend& screen() { return program_.screen(); }

private:
    HeadlessProgram program_;
};

}  // namespace pwbench
