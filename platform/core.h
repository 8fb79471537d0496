// SPDX-License-Identifier: MIT
// State shared by the platform's own files. Internal to platform/.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "backend.h"
#include "objects.h"

namespace platform {

// One of a window's own scroll bars, kept here whether it is shown or not.
struct ScrollBarState {
    int minimum = 0, maximum = 100, position = 0;
};

struct Window : Object {
    static constexpr Kind kKind = Kind::Window;
    Window() : Object(kKind) {}
    std::string className;
    std::string caption;
    WNDPROC proc = nullptr;
    HBRUSH background = 0;
    UINT classStyle = 0;
    HMENU menu = 0;
    Surface surface;
    bool needsPaint = false;
    bool needsErase = false;
    bool painting = false;
    bool destroying = false;
    bool takesDrops = false;  // DragAcceptFiles
    bool fullscreen = false;
    DWORD style = 0;  // WS_HSCROLL and WS_VSCROLL follow ShowScrollBar
    ScrollBarState scrollBars[2];  // SB_HORZ, SB_VERT
};

struct Timer {
    HWND window;
    UINT id;
    DWORD period;  // milliseconds
    DWORD due;     // GetTickCount() at which WM_TIMER is due
};

// Everything the platform holds; useBackend() starts it afresh.
struct State {
    Backend* backend = nullptr;
    std::vector<std::unique_ptr<Object>> objects;
    std::map<std::string, WNDCLASS> classes;  // by upper-cased name
    std::map<std::string, MenuBuilder> menuResources;
    std::map<std::string, std::string> classNames;
    std::deque<MSG> queue;
    std::vector<Timer> timers;
    bool quitPosted = false;
    int quitCode = 0;
    HWND activeWindow = 0;
    std::array<PALETTEENTRY, 256> systemPalette{};
    int systemPaletteSize = 256;
    HPALETTE foregroundPalette = 0;
    HGDIOBJ stock[20] = {};
    HBITMAP stockBitmap = 0;
    HMODULE wingModule = 0;
    DWORD dialogError = 0;
};

State& state();
std::string upperCase(const std::string& text);
Window* findWindow(HWND window);
void resetGdi();  // stock objects and the system palette, after the object table is cleared
void eraseSurface(Window& window, HBRUSH brush);
void resizeSurface(Window& window, int width, int height);
int screenDepth();
// The WM_TIMER of the timer that is due first, if one is due now; removed, it is due
// again a period from when it was due (or from now, once it fell a period behind).
bool takeDueTimer(MSG* msg, bool remove);
// Milliseconds until the first timer is due (0 if one is due now); -1 with no timer.
long millisecondsToNextTimer();
void killWindowTimers(HWND window);
// Shows the scroll bars that the window's style asks for, once it was created.
void showStyleScrollBars(HWND window);

}  // namespace platform
