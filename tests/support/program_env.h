// SPDX-License-Identifier: MIT
// Runs the program on the headless screen, a step at a time.
#pragma once

#include <ostream>

#include "headless_env.h"

// Failed checks name the status.
void PrintTo(CommandStatus status, std::ostream* os);

namespace pwtest {

class Program {
public:
    // The program's window, created and shown as its entry does.
    explicit Program(int depth = 24, bool wing = false, int clientWidth = 64, int clientHeight = 48);

    platform::HeadlessBackend& screen() { return env.screen(); }
    HWND window() const { return window_; }
    // Runs a menu command as a pick from the menu would, then serves the messages it left
    // (repaints); a grayed item does nothing.
    void command(UINT id) { env.program().pick(id); }
    // Runs a command as pwtool does, and gives its result.
    CommandResult run(UINT id) { return env.program().run(id); }
    // Dispatches queued messages and repaints until none is left; false once WM_QUIT came.
    bool pump() { return env.program().pump(); }
    uint32_t shown(int x, int y) const { return platform::shownColor(window_, x, y); }
    bool allShown(uint32_t rgb) const;
    bool grayed(UINT id) const { return (GetMenuState(app.menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }
    // The last message box, or an empty record.
    platform::HeadlessBackend::MessageBoxShown lastMessage() const;

    Headless env;

private:
    HWND window_ = 0;
};

}  // namespace pwtest
