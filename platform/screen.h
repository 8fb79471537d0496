// SPDX-License-Identifier: MIT
// Where the windows of a program built on the kit show: the in-memory screen, or real
// windows on the X display. Make one PwScreen before the first window and keep it until
// the last one is gone; installed as <pixelwren/screen.h>.
#pragma once

#include <memory>

namespace platform {
class Session;
}

class PwScreen {
public:
    PwScreen();
    ~PwScreen();
    PwScreen(const PwScreen&) = delete;
    PwScreen& operator=(const PwScreen&) = delete;

    // Windows show on an in-memory screen of depth bits (4, 8 or 24) that no one sees,
    // each with a client area of width x height: for programs that only read and write
    // files. No one uses it: when the program waits for input, every window is closed,
    // so a message loop ends.
    void useHeadless(int depth = 24, int clientWidth = 640, int clientHeight = 480);
    // Windows show on the X display; false, with the reason in whyNot(), where none can
    // be shown (no display, or a library built without the desktop window).
    bool useDesktop(int argc, char** argv);
    const char* whyNot() const;

private:
    std::unique_ptr<platform::Session> session_;
};
