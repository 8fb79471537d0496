// SPDX-License-Identifier: MIT
#include "desktop_scroll.h"

#include <FL/Fl.H>

#include <algorithm>

#include "desktop.h"
#include "desktop_window.h"
#include "platform/input.h"

namespace platform {

namespace {

// A held arrow or trough repeats after a pause, as the old bars did.
constexpr double kFirstRepeat = 0.35, kRepeat = 0.06;

int thickness() { return Fl::scrollbar_size(); }

}  // namespace

// --- one bar -------------------------------------------------------------------------------

WindowScrollBar::WindowScrollBar(HWND window, int bar)
    : Fl_Scrollbar(0, 0, 1, 1), window_(window), bar_(bar) {
    type(bar == SB_HORZ ? FL_HORIZONTAL : FL_VERTICAL);
    // The keys belong to the program, never to a bar.
    clear_visible_focus();
    when(FL_WHEN_CHANGED);
    callback(moved);
    hide();
}

WindowScrollBar::~WindowScrollBar() { Fl::remove_timeout(repeat, this); }

void WindowScrollBar::follow() {
    const ScrollBarShown shown = windowScrollBar(window_, bar_);
    bounds(shown.minimum, shown.maximum);
    // The thumb under the mouse goes where the mouse takes it; the program follows.
    if (pressed_ != kThumb) value(shown.position);
}

void WindowScrollBar::resize(int x, int y, int w, int h) {
    Fl_Scrollbar::resize(x, y, w, h);
    // A square thumb, as on bars that know no page size.
    int tx, ty, tw, th;
    trackArea(tx, ty, tw, th);
    const int length = type() == FL_HORIZONTAL ? tw : th;
    slider_size(length > 0 ? std::min(1.0, static_cast<double>(thickness()) / length) : 1.0);
}

// The trough between the arrows, which a bar too short for them lacks.
void WindowScrollBar::trackArea(int& x, int& y, int& w, int& h) const {
    x = this->x(), y = this->y(), w = this->w(), h = this->h();
    if (type() == FL_HORIZONTAL && w >= 3 * h) {
        x += h;
        w -= 2 * h;
    } else if (type() != FL_HORIZONTAL && h >= 3 * w) {
        y += w;
        h -= 2 * w;
    }
}

// The thumb lies where FLTK's slider draws it.
int WindowScrollBar::partAt(int x, int y) const {
    int tx, ty, tw, th;
    trackArea(tx, ty, tw, th);
    const bool across = type() == FL_HORIZONTAL;
    const int at = across ? x - tx : y - ty, length = across ? tw : th;
    if (at < 0) return SB_LINEUP;
    if (at >= length) return SB_LINEDOWN;
    const double span = maximum() - minimum();
    const double fraction = span != 0 ? std::clamp((Fl_Slider::value() - minimum()) / span, 0.0, 1.0) : 0.5;
    const int least = (across ? th : tw) / 2 + 1;
    const int size = std::max(static_cast<int>(slider_size() * length + 0.5), least);
    const int start = static_cast<int>(fraction * (length - size) + 0.5);
    if (at < start) return SB_PAGEUP;
    if (at >= start + size) return SB_PAGEDOWN;
    return kThumb;
}

void WindowScrollBar::post(WPARAM code) {
    userScrolled(window_, bar_, code, value());
    noteUserInput();
}

void WindowScrollBar::repeat(void* data) {
    auto* bar = static_cast<WindowScrollBar*>(data);
    if (bar->pressed_ == SB_ENDSCROLL || bar->pressed_ == kThumb) return;
    bar->post(static_cast<WPARAM>(bar->pressed_));
    Fl::repeat_timeout(kRepeat, repeat, data);
}

void WindowScrollBar::moved(Fl_Widget* widget, void*) {
    auto* bar = static_cast<WindowScrollBar*>(widget);
    if (bar->pressed_ == kThumb) bar->post(SB_THUMBTRACK);
}

int WindowScrollBar::handle(int event) {
    int tx, ty, tw, th;
    trackArea(tx, ty, tw, th);
    switch (event) {
        case FL_PUSH:
            if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
            pressed_ = partAt(Fl::event_x(), Fl::event_y());
            if (pressed_ == kThumb) return Fl_Slider::handle(event, tx, ty, tw, th);
            post(static_cast<WPARAM>(pressed_));
            Fl::add_timeout(kFirstRepeat, repeat, this);
            return 1;
        case FL_DRAG: return pressed_ == kThumb ? Fl_Slider::handle(event, tx, ty, tw, th) : 1;
        case FL_RELEASE: {
            Fl::remove_timeout(repeat, this);
            const bool thumb = pressed_ == kThumb;
            if (thumb) Fl_Slider::handle(event, tx, ty, tw, th);
            pressed_ = SB_ENDSCROLL;
            if (thumb) post(SB_THUMBPOSITION);
            post(SB_ENDSCROLL);
            return 1;
        }
        case FL_MOUSEWHEEL: {
            const int turn = type() == FL_HORIZONTAL && Fl::event_dx() ? Fl::event_dx() : Fl::event_dy();
            if (turn == 0) return 0;
            post(turn > 0 ? SB_LINEDOWN : SB_LINEUP);
            return 1;
        }
        case FL_ENTER:
        case FL_LEAVE:
        case FL_MOVE: return 1;
        default: return 0;  // keys and shortcuts go to the program
    }
}

// --- the client area and its bars ----------------------------------------------------------

ClientFrame::ClientFrame(HWND window, int x, int y, int w, int h) : Fl_Group(x, y, w, h), window_(window) {
    box(FL_FLAT_BOX);  // the corner between two bars
    client_ = new ClientArea(window, x, y, w, h);
    across_ = new WindowScrollBar(window, SB_HORZ);
    down_ = new WindowScrollBar(window, SB_VERT);
    end();
}

void ClientFrame::resize(int x, int y, int w, int h) {
    Fl_Widget::resize(x, y, w, h);
    layOut();
}

void ClientFrame::layOut() {
    const int t = thickness();
    const bool across = windowScrollBar(window_, SB_HORZ).shown, down = windowScrollBar(window_, SB_VERT).shown;
    const int width = std::max(0, w() - (down ? t : 0)), height = std::max(0, h() - (across ? t : 0));
    across_->resize(x(), y() + height, width, t);
    down_->resize(x() + width, y(), t, height);
    // Reports the client area's new size, if it has one, as a user's resize does.
    client_->resize(x(), y(), width, height);
}

void ClientFrame::followScrollBars() {
    const bool across = windowScrollBar(window_, SB_HORZ).shown, down = windowScrollBar(window_, SB_VERT).shown;
    if (across != (across_->visible() != 0) || down != (down_->visible() != 0)) {
        if (across) across_->show(); else across_->hide();
        if (down) down_->show(); else down_->hide();
        layOut();
        redraw();
    }
    across_->follow();
    down_->follow();
}

// --- the backend's part --------------------------------------------------------------------

void DesktopBackend::scrollBarsChanged(HWND window) {
    if (DesktopWindow* w = find(window)) w->followScrollBars();
}

int DesktopBackend::scrollBarThickness() const { return thickness(); }

}  // namespace platform
