// SPDX-License-Identifier: MIT
// The desktop backend's life on the display: windows, waiting for the user, and showing
// pastes at once.
#include "desktop.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <chrono>
#include <cstdlib>

#include "desktop_window.h"
#include "platform/input.h"

namespace platform {

namespace {

constexpr int kDefaultClientWidth = 640;
constexpr int kDefaultClientHeight = 480;

// Counts the user's actions that became messages; waitForInput() waits for a change.
unsigned inputCount = 0;
// True while the program waits for input. At other times a command runs, and the
// user's clicks on its windows are not taken: the program is busy, as it would be in a
// loop that serves no message (DesktopWindow::handleWhileBusy says what it still takes).
bool waiting = false;
DesktopBackend* current = nullptr;

bool isUserInput(int event) {
    switch (event) {
        case FL_PUSH:
        case FL_RELEASE:
        case FL_DRAG:
        case FL_MOUSEWHEEL:
        case FL_KEYDOWN:
        case FL_KEYUP:
        case FL_SHORTCUT:
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_RELEASE:
        case FL_PASTE: return true;
        default: return false;
    }
}

int dispatchWhenIdle(int event, Fl_Window* window) {
    if (!waiting && isUserInput(event))
        if (auto* own = dynamic_cast<DesktopWindow*>(window)) return own->handleWhileBusy(event);
    return Fl::handle_(event, window);
}

DesktopWindow* windowOfXid(Window xid) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (fl_xid(w) == xid) return dynamic_cast<DesktopWindow*>(w);
    return nullptr;
}

// Exposure and focus come from the X events themselves, so that the backend's own
// redraws and the menus' keyboard grabs do not pass for them.
int watchXEvent(void* event, void*) {
    const XEvent& e = *static_cast<const XEvent*>(event);
    if (e.type != Expose && e.type != FocusIn) return 0;
    DesktopWindow* window = windowOfXid(e.xany.window);
    if (!window) return 0;
    if (e.type == Expose) {
        if (e.xexpose.count == 0) {
            userExposed(window->hwnd());
            noteUserInput();
        }
    } else if ((e.xfocus.mode == NotifyNormal || e.xfocus.mode == NotifyWhileGrabbed) &&
               e.xfocus.detail != NotifyInferior && e.xfocus.detail != NotifyPointer) {
        userFocused(window->hwnd());
        noteUserInput();
    }
    return 0;
}

}  // namespace

void noteUserInput() { ++inputCount; }

std::unique_ptr<DesktopBackend> DesktopBackend::open(int, char**, std::string& whyNot) {
    if (current) {
        whyNot = "the desktop window is already in use";
        return nullptr;
    }
    if (!fl_display) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            const char* name = std::getenv("DISPLAY");
            whyNot = std::string("cannot open the display \"") + (name ? name : "") + "\"";
            return nullptr;
        }
        fl_open_display(display);
    }
    Fl::visual(FL_RGB);
    Fl::event_dispatch(dispatchWhenIdle);
    Fl::add_system_handler(watchXEvent, nullptr);
    std::unique_ptr<DesktopBackend> backend(new DesktopBackend());
    current = backend.get();
    return backend;
}

DesktopBackend::~DesktopBackend() {
    windows_.clear();
    Fl::flush();
    Fl::remove_system_handler(watchXEvent);
    Fl::event_dispatch(nullptr);
    current = nullptr;
}

DesktopWindow* DesktopBackend::find(HWND window) const {
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : found->second.get();
}

void DesktopBackend::windowCreated(HWND window, const std::string& caption, HMENU menu,
                                   int& clientWidth, int& clientHeight) {
    clientWidth = kDefaultClientWidth;
    clientHeight = kDefaultClientHeight;
    windows_[window] = std::make_unique<DesktopWindow>(window, caption, menu, clientWidth,
                                                       clientHeight);
}

void DesktopBackend::windowShown(HWND window) {
    if (DesktopWindow* w = find(window)) {
        w->show();
        Fl::flush();
    }
}

void DesktopBackend::windowDestroyed(HWND window) {
    if (windows_.erase(window)) Fl::flush();
}

void DesktopBackend::windowFullscreen(HWND window, bool fullscreen) {
    DesktopWindow* w = find(window);
    if (!w) return;
    if (fullscreen)
        w->fullscreen();
    else
        w->fullscreen_off();
    Fl::flush();
}

void DesktopBackend::menuChanged(HWND window) {
    if (DesktopWindow* w = find(window)) w->rebuildMenu();
}

void DesktopBackend::captionChanged(HWND window) {
    if (DesktopWindow* w = find(window)) w->retitle(windowCaption(window));
}

void DesktopBackend::surfaceChanged(HWND window, const RECT& area) {
    DesktopWindow* w = find(window);
    if (!w || !w->shown()) return;
    w->showArea(area);
    // Draw now and wait for the server to have it: a command that pastes frame after
    // frame serves no message, and every frame must reach the screen.
    Fl::flush();
    // A program that runs by a timer is back in its loop within a frame, where the user's
    // input is all taken: it waits for it there rather than be dropped as while busy.
    if (!windowHasTimer(window)) serviceDisplay();
    XSync(fl_display, False);
}

void DesktopBackend::serviceDisplay() {
    // Exposures and size changes are handled; the user's input on the program's
    // windows is not taken while a command runs (dispatchWhenIdle).
    Fl::check();
    Fl::flush();
}

bool DesktopBackend::waitForInput() { return waitForInput(-1.0); }

bool DesktopBackend::waitForInput(double seconds) {
    if (liveWindows().empty()) return false;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds < 0 ? 0 : seconds);
    unsigned before = inputCount;
    waiting = true;
    while (inputCount == before) {
        if (seconds < 0) {
            Fl::wait();
            continue;
        }
        double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0) break;
        Fl::wait(left);
    }
    waiting = false;
    // What the events just handled exposed is drawn before the program goes on.
    Fl::flush();
    return inputCount != before;
}

unsigned long DesktopBackend::xWindowOf(HWND window) const {
    DesktopWindow* w = find(window);
    return w && w->shown() ? fl_xid(w) : 0;
}

std::vector<DesktopBackend::ShownItem> DesktopBackend::shownMenu(HWND window) const {
    std::vector<ShownItem> out;
    DesktopWindow* w = find(window);
    const Fl_Menu_Item* item = w ? w->shownItems() : nullptr;
    for (int level = 0; item; ++item) {
        if (!item->label()) {
            if (level == 0) break;
            --level;
            continue;
        }
        out.push_back({item->label(), item->shortcut(), item->active() != 0,
                       item->submenu() != 0, level});
        if (item->submenu()) ++level;
    }
    return out;
}

}  // namespace platform
