// SPDX-License-Identifier: MIT
// The program's keys: for an open flic Right or '.' steps a frame, Left or ',' a frame
// back, Home goes back to the first and End to the last, Space plays at the flic's own
// speed or pauses, Escape stops; '/' and '*' switch the views; Page Down and
// Page Up (with the keys that other image viewers use for them) step through the files
// of the command line or the last drop; '+' and '-' zoom, the arrows pan a zoomed picture
// larger than the window; F11 and 'f' go fullscreen (Escape back); Ctrl+Q and 'q' quit.
#include <algorithm>

#include "commands.h"
#include "file_list.h"
#include "playback.h"

namespace {

using KeyHandler = void (*)(HWND);

// A key's work while a flic is shown (its Frame item is enabled), and otherwise; null
// for none.
struct KeyUse {
    UINT code;  // a virtual key of WM_KEYDOWN, or a character of WM_CHAR
    KeyHandler withFlic;
    KeyHandler withoutFlic;
};

void next(HWND) { ShowResult(OpenListedFile(1)); }
void previous(HWND) { ShowResult(OpenListedFile(-1)); }
void frame(HWND) { ShowResult(FlicFrame()); }
void reset(HWND) { ShowResult(FlicReset()); }
void play(HWND window) { TogglePlayback(window); }
void stop(HWND window) { StopPlayback(window); }
void back(HWND) { StepFlicBack(); }
void last(HWND) { ShowLastFlicFrame(); }
void fitted(HWND window) { ToggleView(window, View::Fitted); }
void actual(HWND window) { ToggleView(window, View::Actual); }
void quit(HWND window) { SendMessage(window, WM_CLOSE, 0, 0); }
void zoomIn(HWND window) { ZoomBy(window, 1, app.clientWidth / 2, app.clientHeight / 2); }
void zoomOut(HWND window) { ZoomBy(window, -1, app.clientWidth / 2, app.clientHeight / 2); }
void fullscreen(HWND window) { SetWindowFullscreen(window, !IsWindowFullscreen(window)); }

// The arrows move a zoomed picture that is larger than the window that way by an eighth
// of the window; otherwise they keep their other work.
bool pan(HWND window, UINT virtualKey) {
    const int stepX = std::max(1, app.clientWidth / 8), stepY = std::max(1, app.clientHeight / 8);
    switch (virtualKey) {
        case VK_LEFT: return ZoomedPictureOverflows(true) && (PanBy(window, stepX, 0), true);
        case VK_RIGHT: return ZoomedPictureOverflows(true) && (PanBy(window, -stepX, 0), true);
        case VK_UP: return ZoomedPictureOverflows(false) && (PanBy(window, 0, stepY), true);
        case VK_DOWN: return ZoomedPictureOverflows(false) && (PanBy(window, 0, -stepY), true);
        default: return false;
    }
}

// Escape stops playback first, and leaves fullscreen when nothing plays.
bool leaveFullscreen(HWND window, UINT virtualKey) {
    if (virtualKey != VK_ESCAPE || app.playback.playing || !IsWindowFullscreen(window)) return false;
    SetWindowFullscreen(window, FALSE);
    return true;
}

constexpr char kCtrlQ = 0x11;

constexpr KeyUse kKeys[] = {
    {VK_NEXT, &next, &next},          {VK_PRIOR, &previous, &previous},
    {VK_BACK, &previous, &previous},  {VK_RIGHT, &frame, &next},
    {VK_LEFT, &back, &previous},      {VK_HOME, &reset, nullptr},
    {VK_SPACE, &play, &next},         {VK_END, &last, nullptr},
    {VK_ESCAPE, &stop, nullptr},      {VK_F11, &fullscreen, &fullscreen},
};

constexpr KeyUse kCharacters[] = {
    {'.', &frame, nullptr}, {',', &back, nullptr}, {'/', &fitted, &fitted}, {'*', &actual, &actual},
    {'n', &next, &next},    {'p', &previous, &previous}, {kCtrlQ, &quit, &quit},
    {'q', &quit, &quit},    {'f', &fullscreen, &fullscreen}, {'+', &zoomIn, &zoomIn},
    {'=', &zoomIn, &zoomIn}, {'-', &zoomOut, &zoomOut},
};

bool flicShown() { return (GetMenuState(app.menu, kCmdFlicFrame, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0; }

template <size_t N>
bool use(const KeyUse (&table)[N], HWND window, UINT code) {
    for (const KeyUse& key : table) {
        if (key.code != code) continue;
        KeyHandler handler = flicShown() ? key.withFlic : key.withoutFlic;
        if (!handler) return false;
        handler(window);
        return true;
    }
    return false;
}

}  // namespace

bool UseKey(HWND window, UINT virtualKey) {
    return pan(window, virtualKey) || leaveFullscreen(window, virtualKey) || use(kKeys, window, virtualKey);
}

bool UseCharacter(HWND window, UINT character) { return use(kCharacters, window, character); }
