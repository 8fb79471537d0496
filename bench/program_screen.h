// The program's own window on the headless screen, driven as a user drives it, so that
// a timed Open is the Open the window does.
#pragma once

#include <string>

#include "app/app_state.h"
#include "platform/headless/headless.h"
#include "platform/session.h"

namespace pwbench {

class ProgramScreen {
public:
    // The kit and the program as they are at start, the window created and shown.
    ProgramScreen(int depth, int clientWidth, int clientHeight);
    ~ProgramScreen();
    ProgramScreen(const ProgramScreen&) = delete;
    ProgramScreen& operator=(const ProgramScreen&) = delete;

    // Picks a menu item, answering its file dialog with path, and serves the messages
    // it leaves (repaints) as the message loop would.
    void command(UINT id, const std::string& path);
    HWND window() const { return window_; }
    platform::HeadlessBackend& screen() { return *screen_; }

private:
    void pump();
    platform::Session session_;
    platform::HeadlessBackend* screen_ = nullptr;
    HWND window_ = 0;
};

}  // namespace pwbench
