// SPDX-License-Identifier: MIT
// What a platform backend supplies: a place to show windows, the user's input, the
// dialogs and message boxes, and the keyboard. The platform core keeps the windows,
// their client-area pixels, the palettes and the message queue, the same for every
// backend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "winapi.h"

namespace platform {

// The pixels of one window's client area. At depths 4 and 8 each holds a system
// palette entry, so that animating the palette changes what is shown; at depth 24
// each holds 0xRRGGBB.
struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

struct FileDialogRequest {
    bool save = false;
    std::string description;  // of the one filter entry; empty for none
    std::string pattern;      // "*.BMP" or "*.FLI;*.FLC"; matched without regard to case
    std::string proposedName;
    std::string defaultExtension;
    std::string folder;  // where the chooser starts; empty for the current folder
    HWND owner = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    // Colour depth of the screen: 4, 8 or 24.
    virtual int screenDepth() const = 0;

    // A new top-level window; the backend sets its first client-area size.
    virtual void windowCreated(HWND window, const std::string& caption, HMENU menu, int& clientWidth,
                               int& clientHeight) = 0;
    virtual void windowShown(HWND window) = 0;
    virtual void windowDestroyed(HWND window) = 0;
    // The window goes over the whole screen or back; a backend without a screen keeps
    // only the platform's record of it.
    virtual void windowFullscreen(HWND, bool) {}
    // The window's scroll bars were shown, hidden or moved (platform/input.h tells how
    // they stand). A backend that gives them room shrinks the client area by
    // scrollBarThickness() for each one shown, and reports the new size (userResized).
    virtual void scrollBarsChanged(HWND) {}
    virtual int scrollBarThickness() const { return 0; }
    // A menu item of the window changed its state.
    virtual void menuChanged(HWND window) = 0;
    // The window's title changed (SetWindowText): show the new one.
    virtual void captionChanged(HWND) {}
    // Pixels of the client area changed: show them now.
    virtual void surfaceChanged(HWND window, const RECT& area) = 0;
    // The system palette changed: what is shown at depths 4 and 8 changes with it.
    virtual void systemPaletteChanged() = 0;

    // Blocks until the user does something that the backend turns into queued messages
    // (platform/input.h). Gives false when no input will ever come again.
    virtual bool waitForInput() = 0;
    // The same, but for at most this many seconds, for a timer that is due then; false
    // when nothing came in that time. A backend whose user acts at once may wait as
    // waitForInput does.
    virtual bool waitForInputFor(double) { return waitForInput(); }
    // Keeps the display serviced during a long command, without waiting.
    virtual void serviceDisplay() {}

    // Gives true and the chosen name (as typed or picked; the core makes it a full path)
    // when the user confirms.
    virtual bool chooseFile(const FileDialogRequest& request, std::string& chosen) = 0;
    virtual bool confirmOverwrite(HWND owner, const std::string& path) = 0;
    virtual int messageBox(HWND owner, const std::string& text, const std::string& caption,
                           UINT type) = 0;

    virtual bool keyIsDown(int virtualKey) = 0;
};

// Installs the backend; the platform does not own it. Resets every object, window,
// message and palette of the platform.
void useBackend(Backend* backend);
Backend& backend();

}  // namespace platform
