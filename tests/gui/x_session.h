// SPDX-License-Identifier: MIT
// A private X server (Xvfb) for the window tests, and the tools that drive it: xdotool
// for the user's keys and clicks, ImageMagick's import for screenshots, and a small
// Xlib client for what xdotool cannot do (the window manager's close request).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace guitest {

// Starts Xvfb once for the test program and points $DISPLAY at it. Empty when it is
// running; otherwise the reason why no X server could be started.
const std::string& startXServer();

// Skips the test, saying why, where no X server can be started.
#define PW_NEED_X_SERVER()                                                      \
    do {                                                                        \
        const std::string& why = ::guitest::startXServer();                     \
        if (!why.empty()) GTEST_SKIP() << "no X server for the window tests: " << why; \
    } while (0)

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // True when every pixel of the rectangle is this colour.
    bool uniform(int left, int top, int right, int bottom, uint32_t rgb) const;
};

// A screenshot of one window, by `import -window`.
std::optional<Image> screenshot(unsigned long window);
// The first row from which the image is white down to its bottom edge, -1 if none.
int whiteFromRow(const Image& image);

// Runs a shell command with $DISPLAY set; gives its standard output.
std::string shell(const std::string& command);
// The windows whose title is exactly this, waiting up to `seconds` for one to appear.
std::vector<unsigned long> windowsNamed(const std::string& title, double seconds);
// The program's windows: titled "Image File Demo", or "NAME - ... - Image File Demo" once a
// file is open in them, waiting up to `seconds` for one to appear.
std::vector<unsigned long> programWindows(double seconds);
// A window's title as the X server has it.
std::string windowTitle(unsigned long window);
void focus(unsigned long window);
// Keys as xdotool names them ("alt+q", "Escape"), sent to the focused window.
void key(const std::string& keys);
// True once a press of the key (an X keysym's name: "q") lies unread in the queue of X
// events of this test program's own toolkit connection; false when none came in time.
bool keyPressQueued(const std::string& keysymName, double seconds);
// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
void askToClose(unsigned long window);
// Drops text/uri-list text (such as "file:///tmp/a.bmp\r\n") on the middle of the window
// as a file manager does, speaking the XDND protocol as the drag's source. Empty when
// the window took the drop and said it was done; otherwise what went wrong.
std::string dropUris(unsigned long window, const std::string& uriList);
// The file: URI of a path, with the bytes that a URI cannot hold %-escaped.
std::string fileUri(const std::string& path);
// Maps another window over this one for a moment, so that the X server exposes it.
bool coverAndUncover(unsigned long window);
// The size of a window as the X server has it.
bool windowSize(unsigned long window, int& width, int& height);

// A child process: the program under test or a helper script that acts while the
// test itself is busy.
class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool start(const std::vector<std::string>& argv);
    bool startShell(const std::string& script) { return start({"/bin/sh", "-c", script}); }
    // The exit status, or nothing if it did not end in time (then it is killed).
    std::optional<int> waitForExit(double seconds);
    bool running();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

std::string pwimagePath();

// xdotool arguments that type a name, or a path, into the file chooser's name field in
// place of what it holds, in the desktop's chooser and in FLTK's alike: Ctrl+L brings up
// and focuses the desktop's location field, Ctrl+A selects the field's text.
std::string typeIntoChooser(const std::string& name);

// Script lines that wait, for at most fifteen seconds, until the window $id shows more
// than one colour and two screenshots in a row of it are the same: it has drawn itself
// and what it was given, and is idle, so that the keys sent next are taken.
std::string untilDrawnScript();

// A script for a Child that answers a dialog while the test waits inside it: it waits
// for a visible window with this title and for it to be drawn, optionally screenshots
// it (PPM), focuses it and runs xdotool with these arguments ("key Return"). It ends
// with 3 if no such window came. Both choosers open in the current folder
// (pwtest::InFolder makes one current).
std::string answerScript(const std::string& title, const std::string& xdotoolArguments,
                         const std::string& shotFile = "");
// The same for a chooser: the name typed in place of what its field holds (see
// typeIntoChooser), and Return once the chooser shows it.
std::string typeAndConfirmScript(const std::string& title, const std::string& name);

}  // namespace guitest
