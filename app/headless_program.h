// SPDX-License-Identifier: MIT
// The program on the headless screen, started the same way by every host that runs it
// inside its own process (the tests, the benchmarks, pwtool), however often it runs there.
#pragma once

#include "commands.h"
#include "platform/headless/headless.h"
#include "platform/session.h"

class HeadlessProgram {
public:
    // The kit, the program's globals and the platform's settable state as at program
    // start, on a new headless screen. The window comes with start().
    HeadlessProgram(int depth, int clientWidth, int clientHeight);
    // Destroys the window that start() made, if it is still there.
    ~HeadlessProgram();
    HeadlessProgram(const HeadlessProgram&) = delete;
    HeadlessProgram& operator=(const HeadlessProgram&) = delete;

    // Creates and shows the main window as the program's entry does (opening the first
    // file that SetFileList named, if any), and serves the messages that this leaves.
    HWND start();
    HWND window() const { return window_; }
    platform::HeadlessBackend& screen() { return *screen_; }

    // Picks a menu item as the user does (a grayed one does nothing): the window runs the
    // command and shows its result in a box.
    void pick(UINT id);
    // Runs a command as pwtool does, straight from the command table, and gives its
    // result without showing it. A file dialog that refused a name said why in a box of
    // its own; that box joins the NoFile result here, so that the caller can tell it too.
    CommandResult run(UINT id);
    // The same for a handler that no menu item names (an Open's work on a file already
    // chosen, say).
    CommandResult run(CommandHandler handler);
    // Serves the queued messages (repaints) as the message loop would; false once
    // WM_QUIT came.
    bool pump();

private:
    platform::Session session_;
    platform::HeadlessBackend* screen_ = nullptr;
    HWND window_ = 0;
};
