// SPDX-License-Identifier: MIT
#include "desktop_window.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "desktop.h"
#include "platform/input.h"

namespace platform {

namespace {

constexpr int kMenuBarHeight = 25;
constexpr int kMinimumWidth = 120;
constexpr int kMostMenuLevels = 8;

struct SurfaceRows {
    const uint32_t* pixels;
    int stride;
    int left, top;
};

// One row of the surface (0xRRGGBB each) as the red, green, blue bytes FLTK draws.
void copyRow(void* data, int x, int y, int width, uchar* out) {
    const auto* rows = static_cast<const SurfaceRows*>(data);
    const uint32_t* in =
        rows->pixels + static_cast<size_t>(rows->top + y) * rows->stride + rows->left + x;
    for (int i = 0; i < width; ++i, out += 3) {
        uint32_t v = in[i];
        out[0] = static_cast<uchar>(v >> 16);
        out[1] = static_cast<uchar>(v >> 8);
        out[2] = static_cast<uchar>(v);
    }
}

// The letter after a single '&', which the menu underlines; 0 for none.
int mnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::tolower(static_cast<unsigned char>(text[i + 1]));
    }
    return 0;
}

}  // namespace

// --- the client area ----------------------------------------------------------------------

ClientArea::ClientArea(HWND window, int x, int y, int w, int h)
    : Fl_Widget(x, y, w, h), window_(window) {
    box(FL_NO_BOX);
}

void ClientArea::draw() {
    const Surface* surface = windowSurface(window_);
    int shownWidth = surface ? std::min(surface->width, w()) : 0;
    int shownHeight = surface ? std::min(surface->height, h()) : 0;
    int cx, cy, cw, ch;
    fl_clip_box(x(), y(), w(), h(), cx, cy, cw, ch);
    int left = std::max(cx - x(), 0), top = std::max(cy - y(), 0);
    int right = std::min(cx - x() + cw, shownWidth), bottom = std::min(cy - y() + ch, shownHeight);
    if (right > left && bottom > top) {
        SurfaceRows rows{surface->pixels.data(), surface->width, left, top};
        fl_draw_image(copyRow, &rows, x() + left, y() + top, right - left, bottom - top, 3);
    }
    // The widget is larger only where the surface cannot follow (beyond 32767 pixels).
    fl_color(FL_BACKGROUND_COLOR);
    if (shownWidth < w()) fl_rectf(x() + shownWidth, y(), w() - shownWidth, h());
    if (shownHeight < h()) fl_rectf(x(), y() + shownHeight, shownWidth, h() - shownHeight);
}

void ClientArea::resize(int x, int y, int w, int h) {
    bool sizeChanged = w != this->w() || h != this->h();
    Fl_Widget::resize(x, y, w, h);
    if (!sizeChanged) return;
    userResized(window_, w, h);
    noteUserInput();
}

// --- the window -------------------------------------------------------------------------

DesktopWindow::DesktopWindow(HWND window, const std::string& caption, HMENU menu,
                             int clientWidth, int clientHeight)
    : Fl_Window(clientWidth, clientHeight + (menu ? kMenuBarHeight : 0)),
      window_(window),
      menu_(menu),
      caption_(caption) {
    int barHeight = menu ? kMenuBarHeight : 0;
    label(caption_.c_str());
    xclass("pwimage");
    if (menu) bar_ = new Fl_Menu_Bar(0, 0, clientWidth, barHeight);
    frame_ = new ClientFrame(window, 0, barHeight, clientWidth, clientHeight);
    client_ = frame_->client();
    end();
    resizable(frame_);
    size_range(kMinimumWidth, barHeight + 1);
    callback(closeAsked);
    rebuildMenu();
}

void DesktopWindow::rebuildMenu() {
    if (!bar_) return;
    items_.clear();
    labels_.clear();
    addItems(menu_, 0);
    items_.push_back(Fl_Menu_Item{});
    bar_->menu(items_.data());
    bar_->redraw();
}

void DesktopWindow::addItems(HMENU menu, int level) {
    if (level >= kMostMenuLevels) return;
    for (const MenuEntry& entry : menuEntries(menu)) {
        labels_.push_back(entry.text);
        Fl_Menu_Item item{};
        item.text = labels_.back().c_str();
        if (entry.grayed) item.flags |= FL_MENU_INACTIVE;
        if (entry.popup) {
            item.flags |= FL_SUBMENU;
            items_.push_back(item);
            addItems(entry.popup, level + 1);
            items_.push_back(Fl_Menu_Item{});
            continue;
        }
        item.callback_ = picked;
        item.user_data_ = reinterpret_cast<void*>(static_cast<uintptr_t>(entry.id));
        // The bar opens popups on Alt and their letter by itself; a command right on the
        // bar needs the shortcut spelled out.
        if (int letter = level == 0 ? mnemonicOf(entry.text) : 0) item.shortcut_ = FL_ALT | letter;
        items_.push_back(item);
    }
}

void DesktopWindow::retitle(const std::string& caption) {
    caption_ = caption;
    label(caption_.c_str());
}

void DesktopWindow::showArea(const RECT& area) {
    int left = std::max<int>(area.left, 0), top = std::max<int>(area.top, 0);
    int right = std::min<int>(area.right, client_->w()), bottom = std::min<int>(area.bottom, client_->h());
    if (right <= left || bottom <= top) return;
    client_->damage(FL_DAMAGE_USER1, client_->x() + left, client_->y() + top, right - left,
                    bottom - top);
}

int DesktopWindow::handle(int event) {
    switch (event) {
        case FL_KEYBOARD:
            if (takeKey()) return 1;
            break;
        case FL_KEYUP: return releaseKey() ? 1 : Fl_Window::handle(event);
        case FL_UNFOCUS: held_.clear(); break;
        case FL_SHORTCUT:
            // A key that no widget had the focus for: the menu bar's shortcuts first.
            if (Fl_Window::handle(event)) return 1;
            return takeKey() ? 1 : 0;
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_LEAVE:
        case FL_DND_RELEASE:
        case FL_PASTE: return takeDragged(event);
        default: break;
    }
    return Fl_Window::handle(event);
}

// While a command runs or a repaint is drawn, a key still becomes a message that waits in
// the queue for the program, as keys typed ahead always did; and a drop whose position the
// window accepted is still taken. So are the mouse's button and wheel over the client area,
// which only queue messages; clicks on the menus, their Alt keys and new drags are not.
int DesktopWindow::handleWhileBusy(int event) {
    switch (event) {
        case FL_KEYBOARD: return takeKey() ? 1 : 0;
        case FL_KEYUP: return releaseKey() ? 1 : 0;
        case FL_DND_RELEASE:
        case FL_PASTE: return takeDragged(event);
        case FL_PUSH:
        case FL_MOUSEWHEEL:
            if (!Fl::event_inside(client_)) return 0;
            if (event == FL_PUSH) Fl::pushed(client_);
            return client_->handle(event);
        case FL_DRAG:
        case FL_RELEASE: return Fl::pushed() == client_ ? client_->handle(event) : 0;
        default: return 0;
    }
}

// Posts WM_KEYDOWN, and WM_CHAR for a key that types a character (Ctrl+Q types 0x11).
// Keys with Alt belong to the menu bar.
bool DesktopWindow::takeKey() {
    if (Fl::event_state(FL_ALT)) return false;
    const int key = virtualKeyOf(Fl::event_key());
    const char* text = Fl::event_text();
    const bool typed = text && text[0] && !text[1] && static_cast<unsigned char>(text[0]) < 0x80;
    if (!key && !typed) return false;
    // A held key's repeats wait for the program to serve the press before them.
    const bool repeat = key && !held_.insert(key).second;
    if (repeat && keyDownWaiting(window_, static_cast<UINT>(key))) return true;
    if (key) userKey(window_, static_cast<UINT>(key), true);
    if (typed) userTyped(window_, text[0]);
    noteUserInput();
    return true;
}

// Posts WM_KEYUP when the key is let go. The server's repeats of a held key may come as a
// release and a press at the same moment; such a release is no letting go.
bool DesktopWindow::releaseKey() {
    const int key = virtualKeyOf(Fl::event_key());
    if (!key) return false;
    if (fl_xevent && fl_xevent->type == KeyRelease && XEventsQueued(fl_display, QueuedAfterReading)) {
        XEvent next;
        XPeekEvent(fl_display, &next);
        if (next.type == KeyPress && next.xkey.keycode == fl_xevent->xkey.keycode &&
            next.xkey.time == fl_xevent->xkey.time)
            return true;
    }
    held_.erase(key);
    userKey(window_, static_cast<UINT>(key), false);
    noteUserInput();
    return true;
}

// The window is the drop target as a whole, menu bar included, while the program takes
// drops. The dropped text follows the release as FL_PASTE to the widget below the mouse.
int DesktopWindow::takeDragged(int event) {
    switch (event) {
        case FL_DND_ENTER:
        case FL_DND_DRAG:
            if (!windowTakesDrops(window_)) return 0;
            Fl::belowmouse(this);
            return 1;
        case FL_DND_LEAVE: return 1;
        case FL_DND_RELEASE: dropComing_ = windowTakesDrops(window_); return dropComing_ ? 1 : 0;
        default:
            if (!dropComing_) return Fl_Window::handle(event);
            dropComing_ = false;
            userDroppedFiles(window_, droppedPaths(std::string(Fl::event_text(), Fl::event_length())));
            noteUserInput();
            return 1;
    }
}

void DesktopWindow::picked(Fl_Widget* bar, void* command) {
    auto* window = static_cast<DesktopWindow*>(bar->window());
    userPickedCommand(window->hwnd(), static_cast<UINT>(reinterpret_cast<uintptr_t>(command)));
    noteUserInput();
}

void DesktopWindow::closeAsked(Fl_Widget* widget, void*) {
    // FLTK calls a window's callback for Escape too; Escape belongs to the program,
    // which ends Play with it.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    userClosed(static_cast<DesktopWindow*>(widget)->hwnd());
    noteUserInput();
}

}  // namespace platform
