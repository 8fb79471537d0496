// SPDX-License-Identifier: MIT
// Calls through which a backend hands the user's actions to the platform core. Every
// action becomes a queued message, so nothing reaches a window procedure until the
// program's own loop asks for it.
#pragma once

#include "backend.h"

namespace platform {

void userPickedCommand(HWND window, UINT command);  // WM_COMMAND, if the item is enabled
void userClosed(HWND window);                       // WM_CLOSE
void userResized(HWND window, int clientWidth, int clientHeight);  // WM_SIZE and a repaint
void userExposed(HWND window);                      // a repaint
void userFocused(HWND window);                      // WM_SETFOCUS
void userKey(HWND window, UINT virtualKey, bool down);  // WM_KEYDOWN / WM_KEYUP
void userTyped(HWND window, char character);        // WM_CHAR, after the key's WM_KEYDOWN
// WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP or WM_MOUSEWHEEL at (x, y) of the client area,
// with the MK_ keys held and, for the wheel, its signed turn.
void userMouse(HWND window, UINT message, int x, int y, WPARAM keys, int wheel = 0);
// Whether a WM_KEYDOWN of this key waits in the queue, unserved: a backend drops the
// key's repeats while one does, so that a held key never runs on after it is let go.
bool keyDownWaiting(HWND window, UINT virtualKey);
// Whether the window has a timer running: its program comes back to the loop soon.
bool windowHasTimer(HWND window);
// WM_HSCROLL (bar SB_HORZ) or WM_VSCROLL with an SB_ code; the thumb's codes carry its
// position.
void userScrolled(HWND window, int bar, WPARAM code, int position = 0);
// How a window's scroll bar stands, for a backend to show.
struct ScrollBarShown {
    bool shown = false;
    int minimum = 0, maximum = 0, position = 0;
};
ScrollBarShown windowScrollBar(HWND window, int bar);
// WM_DROPFILES with these full paths, if the window takes drops.
void userDroppedFiles(HWND window, const std::vector<std::string>& paths);
bool windowTakesDrops(HWND window);

// The client area's pixels and the system palette, for backends to show and tests to read.
const Surface* windowSurface(HWND window);
const PALETTEENTRY* systemPalette();
// The colour shown at (x, y) of the client area, as 0xRRGGBB.
uint32_t shownColor(HWND window, int x, int y);
// Converts a whole row of the client area to 0xRRGGBB.
void shownRow(HWND window, int y, uint32_t* out);
// Title, menu and state of a window, for a backend to show.
std::string windowCaption(HWND window);
HMENU windowMenu(HWND window);
struct MenuEntry {
    std::string text;
    UINT id;
    bool grayed;
    HMENU popup;
};
std::vector<MenuEntry> menuEntries(HMENU menu);
std::vector<HWND> liveWindows();

}  // namespace platform
