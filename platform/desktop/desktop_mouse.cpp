// SPDX-License-Identifier: MIT
// The mouse over a window's client area: the left button and its drags, and the wheel,
// each a queued message in client coordinates.
#include <FL/Fl.H>

#include "desktop_window.h"
#include "platform/input.h"

namespace platform {

namespace {

WPARAM keysHeld() {
    WPARAM keys = 0;
    if (Fl::event_state(FL_BUTTON1)) keys |= MK_LBUTTON;
    if (Fl::event_state(FL_SHIFT)) keys |= MK_SHIFT;
    if (Fl::event_state(FL_CTRL)) keys |= MK_CONTROL;
    return keys;
}

}  // namespace

int ClientArea::handle(int event) {
    const int x = Fl::event_x() - this->x(), y = Fl::event_y() - this->y();
    switch (event) {
        case FL_PUSH:
            if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
            userMouse(window_, WM_LBUTTONDOWN, x, y, keysHeld() | MK_LBUTTON);
            break;
        case FL_DRAG: userMouse(window_, WM_MOUSEMOVE, x, y, keysHeld()); break;
        case FL_RELEASE:
            if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
            userMouse(window_, WM_LBUTTONUP, x, y, keysHeld() & ~MK_LBUTTON);
            break;
        case FL_MOUSEWHEEL:
            // FLTK counts a turn towards the user as positive; the message, away from him.
            if (Fl::event_dy() == 0) return 0;
            userMouse(window_, WM_MOUSEWHEEL, x, y, keysHeld(), -Fl::event_dy() * WHEEL_DELTA);
            break;
        default: return Fl_Widget::handle(event);
    }
    noteUserInput();
    return 1;
}

}  // namespace platform
