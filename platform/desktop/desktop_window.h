// SPDX-License-Identifier: MIT
// One program window on the desktop: an FLTK window holding the menu bar and, below it,
// the client area that shows the window's surface. Internal to the desktop backend.
#pragma once

#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "desktop_scroll.h"
#include "platform/backend.h"

namespace platform {

// Told by the windows whenever the user's action became a queued message or a repaint.
void noteUserInput();

// The client area: draws the window's surface and reports its size changes.
class ClientArea : public Fl_Widget {
public:
    ClientArea(HWND window, int x, int y, int w, int h);
    void draw() override;
    void resize(int x, int y, int w, int h) override;
    // The left button, its drags and the wheel (desktop_mouse.cpp).
    int handle(int event) override;

private:
    HWND window_;
};

class DesktopWindow : public Fl_Window {
public:
    DesktopWindow(HWND window, const std::string& caption, HMENU menu, int clientWidth,
                  int clientHeight);
    HWND hwnd() const { return window_; }
    // Builds the menu bar anew from the window's menu, with its current gray states.
    void rebuildMenu();
    // The items the menu bar shows; null for a window without a menu.
    const Fl_Menu_Item* shownItems() const { return bar_ ? bar_->menu() : nullptr; }
    // Shows this title from now on.
    void retitle(const std::string& caption);
    // Shows, hides and moves the window's scroll bars as the platform has them.
    void followScrollBars() { frame_->followScrollBars(); }
    // Shows these client-area pixels again now.
    void showArea(const RECT& area);
    // The user's keys (but those the menu bar's shortcuts take) and drops of files.
    int handle(int event) override;
    // The same user input while the program is busy: what it still takes (see the .cpp).
    int handleWhileBusy(int event);

private:
    bool takeKey();
    bool releaseKey();
    int takeDragged(int event);
    void addItems(HMENU menu, int level);
    static void picked(Fl_Widget* bar, void* command);
    static void closeAsked(Fl_Widget* window, void*);

    HWND window_;
    HMENU menu_;
    std::string caption_;
    Fl_Menu_Bar* bar_ = nullptr;
    ClientFrame* frame_ = nullptr;  // the client area and its scroll bars
    ClientArea* client_ = nullptr;
    std::vector<Fl_Menu_Item> items_;
    std::deque<std::string> labels_;  // the items' texts; a deque keeps them in place
    bool dropComing_ = false;  // a drop was taken; its text comes as FL_PASTE
    std::set<int> held_;  // virtual keys pressed and not let go: a press of one is a repeat
};

}  // namespace platform
