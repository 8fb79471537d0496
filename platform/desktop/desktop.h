// SPDX-License-Identifier: MIT
// The desktop backend: each window is an FLTK window on the X display, with a menu bar
// built from the window's menu and a client area below it that shows the window's
// surface. FLTK's events become queued messages (platform/input.h); nothing reaches a
// window procedure from inside FLTK.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

class DesktopWindow;

class DesktopBackend : public Backend {
public:
    // The backend on the display of $DISPLAY; null, with the reason, when the display
    // cannot be opened.
    static std::unique_ptr<DesktopBackend> open(int argc, char** argv, std::string& whyNot);
    ~DesktopBackend() override;
    DesktopBackend(const DesktopBackend&) = delete;
    DesktopBackend& operator=(const DesktopBackend&) = delete;

    const char* name() const override { return "desktop"; }
    int screenDepth() const override { return 24; }

    void windowCreated(HWND window, const std::string& caption, HMENU menu, int& clientWidth,
                       int& clientHeight) override;
    void windowShown(HWND window) override;
    void windowDestroyed(HWND window) override;
    void windowFullscreen(HWND window, bool fullscreen) override;
    void menuChanged(HWND window) override;
    void captionChanged(HWND window) override;
    void scrollBarsChanged(HWND window) override;  // desktop_scroll.cpp
    int scrollBarThickness() const override;
    void surfaceChanged(HWND window, const RECT& area) override;
    void systemPaletteChanged() override {}  // at depth 24 the shown pixels hold colours

    bool waitForInput() override;
    void serviceDisplay() override;
    // Waits at most this long; true when the user did something in that time.
    bool waitForInput(double seconds);
    bool waitForInputFor(double seconds) override { return waitForInput(seconds); }

    bool chooseFile(const FileDialogRequest& request, std::string& chosen) override;
    bool confirmOverwrite(HWND owner, const std::string& path) override;
    int messageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override;

    bool keyIsDown(int virtualKey) override;

    // What the display shows, for tests: the X window of a program window (0 for none)
    // and its menu bar, item by item.
    unsigned long xWindowOf(HWND window) const;
    struct ShownItem {
        std::string label;
        int shortcut;  // FLTK key code with modifier bits, 0 for none
        bool active;
        bool submenu;
        int level;  // 0 on the bar, 1 in a popup, ...
    };
    std::vector<ShownItem> shownMenu(HWND window) const;

private:
    DesktopBackend() = default;
    struct BoxButton {
        const char* label;  // '&' marks the letter that presses it
        int answer;
        bool isDefault;  // Enter presses it
    };
    // A modal box of the text with these buttons, the icon of the type; gives the answer of
    // the one pressed, onEscape for Escape or the close box.
    int showBox(HWND owner, const std::string& text, const std::string& caption, UINT type,
                const std::vector<BoxButton>& buttons, int onEscape);
    DesktopWindow* find(HWND window) const;
    std::map<HWND, std::unique_ptr<DesktopWindow>> windows_;
};

// The chooser pattern for a dialog's "*.BMP" or "*.FLI;*.FLC": it matches the same
// names in any letter case, as a user who copied files from another system expects.
std::string caseFreePattern(const std::string& pattern);

// The choosers behind chooseFile; each gives the name chosen, or "" for none. The
// desktop's own chooser is there when FLTK can load GTK and its settings allow it.
bool nativeChooserThere();
std::string chooseWithNative(const FileDialogRequest& request, const std::string& filter);
std::string chooseWithToolkit(const FileDialogRequest& request, const std::string& filter);

// The FLTK key code of a virtual key, 0 where the keyboard has none; and the virtual key
// of an FLTK key code, 0 for one that has none.
int fltkKeyOf(int virtualKey);
int virtualKeyOf(int fltkKey);

// The files of a drop, as full paths: the lines of a text/uri-list (file: URIs, whose
// %-escapes are undone) or plain absolute paths, one a line.
std::vector<std::string> droppedPaths(const std::string& text);

}  // namespace platform
