// SPDX-License-Identifier: MIT
// A window's own scroll bars on the desktop: FLTK scroll bars right of and below the
// client area, which they shrink while shown, and whose arrows, trough and thumb post
// WM_HSCROLL and WM_VSCROLL. Internal to the desktop backend.
#pragma once

#include <FL/Fl_Group.H>
#include <FL/Fl_Scrollbar.H>

#include "platform/backend.h"

namespace platform {

class ClientArea;

class WindowScrollBar : public Fl_Scrollbar {
public:
    WindowScrollBar(HWND window, int bar);
    ~WindowScrollBar() override;
    WindowScrollBar(const WindowScrollBar&) = delete;
    WindowScrollBar& operator=(const WindowScrollBar&) = delete;
    // Takes the range and position that the platform keeps for the bar.
    void follow();
    void resize(int x, int y, int w, int h) override;
    int handle(int event) override;

private:
    // The part of the bar under the mouse: an SB_ code, or kThumb.
    static constexpr int kThumb = -1;
    int partAt(int x, int y) const;
    void trackArea(int& x, int& y, int& w, int& h) const;
    void post(WPARAM code);
    static void repeat(void* bar);
    static void moved(Fl_Widget* bar, void*);

    HWND window_;
    int bar_;
    int pressed_ = SB_ENDSCROLL;  // the part held down, SB_ENDSCROLL for none
};

// The client area with the window's scroll bars beside it.
class ClientFrame : public Fl_Group {
public:
    ClientFrame(HWND window, int x, int y, int w, int h);
    ClientArea* client() const { return client_; }
    // Shows, hides and moves the bars as the platform has them now.
    void followScrollBars();
    void resize(int x, int y, int w, int h) override;

private:
    void layOut();
    HWND window_;
    ClientArea* client_;
    WindowScrollBar* across_;
    WindowScrollBar* down_;
};

}  // namespace platform
