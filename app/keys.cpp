// SPDX-License-Identifier: MIT
// The program's keys: for an open flic Right or '.' steps a frame, Left or ',' a frame
// back, Home goes back to the first and End to the last, Space plays at the flic's own
// speed or pauses, Escape stops; '/' and '*' switch the views; Page Down and
// Page Up (with the keys that other image viewers use for them) step through the files
// of the command line or the last drop; Ctrl+Q quits.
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

constexpr char kCtrlQ = 0x11;

constexpr KeyUse kKeys[] = {
    {VK_NEXT, &next, &next},          {VK_PRIOR, &previous, &previous},
    {VK_BACK, &previous, &previous},  {VK_RIGHT, &frame, &next},
    {VK_LEFT, &back, &previous},      {VK_HOME, &reset, nullptr},
    {VK_SPACE, &play, &next},         {VK_END, &last, nullptr},
    {VK_ESCAPE, &stop, nullptr},
};

constexpr KeyUse kCharacters[] = {
    {'.', &frame, nullptr}, {',', &back, nullptr}, {'/', &fitted, &fitted}, {'*', &actual, &actual},
    {'n', &next, &next},    {'p', &previous, &previous}, {kCtrlQ, &quit, &quit},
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

bool UseKey(HWND window, UINT virtualKey) { return use(kKeys, window, virtualKey); }

bool UseCharacter(HWND window, UINT character) { return use(kCharacters, window, character); }
