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
void focus(unsigned long window);
// Keys as xdotool names them ("alt+q", "Escape"), sent to the focused window.
void key(const std::string& keys);
// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
void askToClose(unsigned long window);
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

// A script for a Child that answers a dialog while the test waits inside it: it waits
// for a visible window with this title, optionally screenshots it (PPM), focuses it and
// runs xdotool with these arguments ("key Return"). It ends with 3 if no such window came.
// FLTK's chooser opens in the current folder with that folder's path in its name field,
// and its completion garbles a typed absolute path; make the file's folder current
// (pwtest::InFolder) and type the name after the path: "key End type --delay 30 a.fli".
std::string answerScript(const std::string& title, const std::string& xdotoolArguments,
                         const std::string& shotFile = "");

}  // namespace guitest
