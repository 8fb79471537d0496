// SPDX-License-Identifier: MIT
// Windows, the message queue and loop, painting and menus.
#include <algorithm>

#include "core.h"
#include "input.h"

namespace platform {

namespace {

// Keeps windows and menus as objects in the shared state and drives them with messages. Backend
// input and PostMessage append to one queue; PeekMessage serves that queue first, then paint
// requests, due timers and finally the quit flag, and DispatchMessage hands the result to the
// window's procedure. SendMessage skips the queue and calls the procedure at once, so a handler
// can change or destroy windows before the call returns.
void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    state().queue.push_back(MSG{window, message, wParam, lParam, GetTickCounter(), {0, 0}});
}

// Walks the object table in order, so of two windows waiting to be painted the one in the lower
// slot comes first until its needsPaint is cleared.
Window* nextToPaint() {
    for (auto& object : state().objects) {
        if (object && object->kind == Kind::Window) {
            auto* w = static_cast<Window*>(object.get());
            if (w->needsPaint && !w->destroying) return w;
        }
    }
    return nullptr;
}

HWND handleOf(const Window* window) {
    auto& objects = state().objects;
    // A handle is the slot number plus 32: slot 0 gives 32 and slot 5 gives 37, which leaves 0
    // free to mean no window.
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].get() == window) return static_cast<HWND>(i + 32);
    return 0;
}

MenuItem* findItem(HMENU menuHandle, UINT id, int depth = 0) {
    Menu* menu = getObject<Menu>(menuHandle);
    // The depth limit ends the search even if a menu contains itself.
    if (!menu || depth > 8) return nullptr;
    for (MenuItem& item : menu->items) {
        // A popup entry has no id of its own, since AppendMenu stores either a popup handle or an
        // id, so only its contents are searched.
        if (item.popup) {
            if (MenuItem* inner = findItem(item.popup, id, depth + 1)) return inner;
        } else if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

// Popups are destroyed before the menu that lists them, because removing the menu loses their
// handles.
void destroyMenu(HMENU menuHandle, int depth = 0) {
    Menu* menu = getObject<Menu>(menuHandle);
    if (!menu || depth > 8) return;
    for (const MenuItem& item : menu->items)
        if (item.popup) destroyMenu(item.popup, depth + 1);
    removeObject(menuHandle);
}

}  // namespace

}  // namespace platform

using namespace platform;

BOOL RegisterClass(const WNDCLASS* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) return FALSE;
    std::string key = upperCase(windowClass->lpszClassName);
    State& s = state();
    // Names are compared in upper case, and a second registration fails and leaves the first in
    // force.
    if (s.classes.count(key)) return FALSE;
    s.classes[key] = *windowClass;
    // The stored WNDCLASS holds just the caller's pointer to the menu name, so the text is copied
    // here for CreateWindow to use later.
    s.classNames[key] = windowClass->lpszMenuName ? windowClass->lpszMenuName : "";
    return TRUE;
}

HWND CreateWindow(LPCSTR className, LPCSTR caption, DWORD style, int, int, int, int, HWND, HMENU menu,
                  HINSTANCE instance, void*) {
    State& s = state();
    if (!className) return 0;
    auto found = s.classes.find(upperCase(className));
    if (found == s.classes.end()) return 0;
    const WNDCLASS& cls = found->second;
    auto window = std::make_unique<Window>();
    window->className = found->first;
    window->caption = caption ? caption : "";
    window->proc = cls.lpfnWndProc;
    window->background = cls.hbrBackground;
    window->classStyle = cls.style;
    window->style = style;
    std::string menuName = s.classNames[found->first];
    // A menu passed by the caller wins over the one named by the class.
    window->menu = menu ? menu : (menuName.empty() ? 0 : LoadMenu(instance, menuName.c_str()));
    // Taken before the move. The object itself stays where it is when the table takes ownership,
    // so the pointer remains good until the window is removed.
    Window* w = window.get();
    HWND handle = addObject(std::move(window));
    if (!handle) return 0;
    int width = 0, height = 0;
    // The backend decides the client size; the position and size arguments are ignored. The
    // surface gets that size before WM_CREATE, so the handler can already ask for the client area.
    backend().windowCreated(handle, w->caption, w->menu, width, height);
    resizeSurface(*w, width, height);
    showStyleScrollBars(handle);
    SendMessage(handle, WM_CREATE, 0, 0);
    // The WM_CREATE handler may have destroyed the window, which leaves w dangling.
    if (!findWindow(handle)) return 0;
    SendMessage(handle, WM_SIZE, 0,
                MAKELPARAM(static_cast<WORD>(w->surface.width), static_cast<WORD>(w->surface.height)));
    return handle;
}

BOOL DestroyWindow(HWND handle) {
    Window* w = findWindow(handle);
    // A WM_DESTROY handler that calls DestroyWindow again gets FALSE here, so the window is not
    // freed beneath the outer call.
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    // Sent while the handle, DCs and menu still exist, so the handler can use them.
    SendMessage(handle, WM_DESTROY, 0, 0);
    killWindowTimers(handle);
    backend().windowDestroyed(handle);
    State& s = state();
    if (s.activeWindow == handle) s.activeWindow = 0;
    // A window's DCs go with it.
    for (size_t i = 0; i < s.objects.size(); ++i) {
        auto* dc = s.objects[i] && s.objects[i]->kind == Kind::DC
                       ? static_cast<DeviceContext*>(s.objects[i].get())
                       : nullptr;
        // The slot is emptied, not erased, because handles are slot positions and those of later
        // objects must not shift.
        if (dc && dc->window == handle) s.objects[i].reset();
    }
    // The menu goes before the window, since removing the window frees w.
    destroyMenu(w->menu);
    removeObject(handle);
    return TRUE;
}

BOOL SetWindowFullscreen(HWND handle, BOOL fullscreen) {
    Window* w = findWindow(handle);
    if (!w) return FALSE;
    // The backend hears of real changes only; repeating the current state still succeeds.
    if (w->fullscreen != (fullscreen != FALSE)) {
        w->fullscreen = fullscreen != FALSE;
        backend().windowFullscreen(handle, w->fullscreen);
    }
    return TRUE;
}

BOOL IsWindowFullscreen(HWND handle) {
    Window* w = findWindow(handle);
    return w && w->fullscreen ? TRUE : FALSE;
}

BOOL ShowWindow(HWND handle, int) {
    Window* w = findWindow(handle);
    if (!w) return FALSE;
    backend().windowShown(handle);
    state().activeWindow = handle;
    // Painting is only requested here; it happens in the loop or in UpdateWindow.
    w->needsPaint = w->needsErase = true;
    SendMessage(handle, WM_SETFOCUS, 0, 0);
    return TRUE;
}

void UpdateWindow(HWND handle) {
    Window* w = findWindow(handle);
    // Paints at once, ahead of anything queued, and does nothing when no paint is pending.
    if (w && w->needsPaint) SendMessage(handle, WM_PAINT, 0, 0);
}

BOOL IsWindow(HWND handle) { return findWindow(handle) ? TRUE : FALSE; }

HWND GetActiveWindow() { return state().activeWindow; }

BOOL SetWindowText(HWND handle, LPCSTR text) {
    Window* w = findWindow(handle);
    if (!w) return FALSE;
    w->caption = text ? text : "";
    backend().captionChanged(handle);
    return TRUE;
}

BOOL GetClientRect(HWND handle, RECT* rect) {
    Window* w = findWindow(handle);
    if (!w || !rect) return FALSE;
    *rect = {0, 0, static_cast<int16_t>(w->surface.width), static_cast<int16_t>(w->surface.height)};
    return TRUE;
}

BOOL PeekMessage(MSG* msg, HWND, UINT, UINT, UINT remove) {
    State& s = state();
    if (!s.queue.empty()) {
        *msg = s.queue.front();
        // Without PM_REMOVE the message stays at the front and the next call gives it again.
        if (remove & PM_REMOVE) s.queue.pop_front();
        return TRUE;
    }
    // WM_PAINT is made from the flag and not queued, so several invalidations give one message. It
    // keeps coming back, whatever remove says, until BeginPaint clears needsPaint.
    if (Window* w = nextToPaint()) {
        *msg = MSG{handleOf(w), WM_PAINT, 0, 0, GetTickCounter(), {0, 0}};
        return TRUE;
    }
    if (takeDueTimer(msg, (remove & PM_REMOVE) != 0)) return TRUE;
    // Checked last, so messages already queued are delivered before the loop ends.
    if (s.quitPosted) {
        *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, GetTickCounter(), {0, 0}};
        if (remove & PM_REMOVE) s.quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
    while (!PeekMessage(msg, window, first, last, PM_REMOVE)) {
        // With a timer running the wait ends when it is due, input or not.
        if (const long wait = millisecondsToNextTimer(); wait >= 0) {
            // The wait is given in seconds, so 250 ms becomes 0.25. Waking early does no harm, as
            // the loop peeks again and works out a new wait.
            backend().waitForInputFor(static_cast<double>(wait) / 1000.0);
            continue;
        }
        if (!backend().waitForInput()) {
            // Nothing will ever come: end the loop as if the program had quit.
            *msg = MSG{0, WM_QUIT, 0, 0, GetTickCounter(), {0, 0}};
            return FALSE;
        }
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

// Nothing to translate: characters arrive as their own WM_CHAR messages through userTyped.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    Window* w = findWindow(msg->hwnd);
    // DestroyWindow leaves queued messages in place, so those for a window already gone are
    // dropped here.
    if (!w || !w->proc) return 0;
    return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window of 0 is accepted; any other handle must name an existing window.
    if (window && !findWindow(window)) return FALSE;
    post(window, message, wParam, lParam);
    return TRUE;
}

LRESULT SendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(handle);
    if (!w || !w->proc) return 0;
    return w->proc(handle, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    // Sets a flag and queues nothing, so a second call before the loop sees it just replaces the
    // exit code.
    state().quitPosted = true;
    state().quitCode = exitCode;
}

LRESULT DefWindowProc(HWND handle, UINT message, WPARAM, LPARAM) {
    Window* w = findWindow(handle);
    if (!w) return 0;
    switch (message) {
        case WM_CLOSE: DestroyWindow(handle); return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // The empty pair clears needsPaint. Without it a window that leaves WM_PAINT to this
            // default would be sent the message endlessly.
            BeginPaint(handle, &paint);
            EndPaint(handle, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            eraseSurface(*w, w->background);
            // Nonzero tells BeginPaint that the background is done, so it reports fErase as FALSE.
            return 1;
        default: return 0;
    }
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
    Window* w = findWindow(handle);
    if (!w || !paint) return 0;
    HDC dc = GetDC(handle);
    if (auto* d = getObject<DeviceContext>(dc)) d->paintDC = true;
    paint->hdc = dc;
    paint->rcPaint = {0, 0, static_cast<int16_t>(w->surface.width),
                      static_cast<int16_t>(w->surface.height)};
    paint->fErase = FALSE;
    w->painting = true;
    if (w->needsErase) {
        // Cleared before the message is sent, so an erase requested by the handler is kept for the
        // next paint.
        w->needsErase = false;
        paint->fErase = SendMessage(handle, WM_ERASEBKGND, dc, 0) ? FALSE : TRUE;
    }
    // Cleared at the start of painting, so an InvalidateRect made between here and EndPaint brings
    // another WM_PAINT.
    w->needsPaint = false;
    return dc;
}

void EndPaint(HWND handle, const PAINTSTRUCT* paint) {
    Window* w = findWindow(handle);
    // The DC is released even when the window was destroyed during painting.
    if (paint) ReleaseDC(handle, paint->hdc);
    if (!w) return;
    w->painting = false;
    RECT all{0, 0, static_cast<int16_t>(w->surface.width), static_cast<int16_t>(w->surface.height)};
    backend().surfaceChanged(handle, all);
}

// The rectangle is ignored and the whole client area is repainted. An erase of FALSE does not
// cancel an erase requested earlier.
void InvalidateRect(HWND handle, const RECT*, BOOL erase) {
    Window* w = findWindow(handle);
    if (!w) return;
    w->needsPaint = true;
    if (erase) w->needsErase = true;
}

HICON LoadIcon(HINSTANCE, LPCSTR) { return addObject(std::make_unique<Plain>(Kind::Icon)); }
HCURSOR LoadCursor(HINSTANCE, LPCSTR) { return addObject(std::make_unique<Plain>(Kind::Cursor)); }

// --- menus ---------------------------------------------------------------------------

HMENU CreateMenu() { return addObject(std::make_unique<Menu>()); }
HMENU CreatePopupMenu() { return addObject(std::make_unique<Menu>()); }

BOOL AppendMenu(HMENU menuHandle, UINT flags, UINT idOrPopup, LPCSTR text) {
    Menu* menu = getObject<Menu>(menuHandle);
    if (!menu) return FALSE;
    MenuItem item;
    item.text = text ? text : "";
    item.flags = flags;
    if (flags & MF_POPUP)
        item.popup = idOrPopup;
    else
        item.id = idOrPopup;
    menu->items.push_back(item);
    return TRUE;
}

HMENU GetMenu(HWND handle) {
    Window* w = findWindow(handle);
    return w ? w->menu : 0;
}

int EnableMenuItem(HMENU menu, UINT id, UINT flags) {
    MenuItem* item = findItem(menu, id);
    if (!item) return -1;
    // Only the grayed and disabled bits are reported and replaced; the item's other flags are
    // kept.
    int previous = item->flags & (MF_GRAYED | MF_DISABLED);
    item->flags = static_cast<UINT>((item->flags & ~(MF_GRAYED | MF_DISABLED)) |
                                    (flags & (MF_GRAYED | MF_DISABLED)));
    // Several windows may hold the same menu, so each one that does is reported to the backend.
    for (auto& object : state().objects)
        if (object && object->kind == Kind::Window && static_cast<Window*>(object.get())->menu == menu)
            backend().menuChanged(handleOf(static_cast<Window*>(object.get())));
    return previous;
}

int GetMenuState(HMENU menu, UINT id, UINT) {
    MenuItem* item = findItem(menu, id);
    return item ? item->flags : -1;
}

void RegisterMenuResource(LPCSTR name, MenuBuilder build) {
    if (name) state().menuResources[upperCase(name)] = build;
}

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
    if (!name) return 0;
    auto found = state().menuResources.find(upperCase(name));
    // The builder runs on every load instead of one handle being shared, because DestroyWindow
    // destroys its window's menu.
    return found == state().menuResources.end() ? 0 : found->second();
}

namespace platform {

// --- input from the backend -------------------------------------------------------------

void userPickedCommand(HWND window, UINT command) {
    Window* w = findWindow(window);
    if (!w) return;
    MenuItem* item = findItem(w->menu, command);
    // Checked against the menu as it is now, so a pick of an unknown or disabled item posts
    // nothing.
    if (!item || (item->flags & (MF_GRAYED | MF_DISABLED))) return;
    post(window, WM_COMMAND, static_cast<WPARAM>(command), 0);
}

void userClosed(HWND window) {
    // Only a request: the window's procedure may refuse it, while DefWindowProc answers by
    // destroying the window.
    if (findWindow(window)) post(window, WM_CLOSE, 0, 0);
}

void userResized(HWND window, int width, int height) {
    Window* w = findWindow(window);
    if (!w) return;
    // Client sizes are kept in signed 16-bit rectangle fields, so a width of 40000 is cut to
    // 32767.
    width = std::clamp(width, 0, 0x7FFF);
    height = std::clamp(height, 0, 0x7FFF);
    // The surface changes at once but WM_SIZE waits in the queue, so messages ahead of it are
    // handled with the new client size already in place.
    resizeSurface(*w, width, height);
    post(window, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
    // The class asks for a whole repaint after every size change.
    if (w->classStyle & (CS_HREDRAW | CS_VREDRAW)) InvalidateRect(window, nullptr, TRUE);
}

void userExposed(HWND window) { InvalidateRect(window, nullptr, TRUE); }

void userFocused(HWND window) {
    if (findWindow(window)) {
        state().activeWindow = window;
        post(window, WM_SETFOCUS, 0, 0);
    }
}

void userKey(HWND window, UINT virtualKey, bool down) {
    if (findWindow(window)) post(window, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, 0);
}

bool keyDownWaiting(HWND window, UINT virtualKey) {
    // Looks without removing, so the key press is still delivered.
    for (const MSG& msg : state().queue)
        if (msg.hwnd == window && msg.message == WM_KEYDOWN && msg.wParam == virtualKey) return true;
    return false;
}

void userTyped(HWND window, char character) {
    // Where char is signed, a character of -23 is posted as 233 and not as a sign-extended value.
    if (findWindow(window)) post(window, WM_CHAR, static_cast<unsigned char>(character), 0);
}

void userMouse(HWND window, UINT message, int x, int y, WPARAM keys, int wheel) {
    if (!findWindow(window)) return;
    // Whole notches only. If WHEEL_DELTA is 120, a wheel of -240 gives -2, which is the byte 0xFE;
    // with keys 0x01 the wParam becomes 0xFE01. A wheel of 60 gives 0.
    const int notches = std::clamp(wheel / WHEEL_DELTA, -127, 127);
    const auto turn = static_cast<WPARAM>(static_cast<uint8_t>(static_cast<int8_t>(notches)) << 8);
    post(window, message, static_cast<WPARAM>((keys & 0xFF) | turn),
         MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(x)), static_cast<WORD>(static_cast<int16_t>(y))));
}

std::string windowCaption(HWND window) {
    Window* w = findWindow(window);
    return w ? w->caption : std::string();
}

HMENU windowMenu(HWND window) { return GetMenu(window); }

// The entries are copies, so later changes to the menu do not show in them; a submenu is given by
// its handle for a further call.
std::vector<MenuEntry> menuEntries(HMENU menuHandle) {
    std::vector<MenuEntry> out;
    if (Menu* menu = getObject<Menu>(menuHandle))
        for (const MenuItem& item : menu->items)
            out.push_back({item.text, item.id, (item.flags & (MF_GRAYED | MF_DISABLED)) != 0,
                           item.popup});
    return out;
}

std::vector<HWND> liveWindows() {
    std::vector<HWND> out;
    auto& objects = state().objects;
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i] && objects[i]->kind == Kind::Window &&
            !static_cast<Window*>(objects[i].get())->destroying)
            out.push_back(static_cast<HWND>(i + 32));
    return out;
}

}  // namespace platform
