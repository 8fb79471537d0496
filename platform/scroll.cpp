// SPDX-License-Identifier: MIT
// A window's own scroll bars: their range and position, kept per window whether shown or
// not, the style bits that say which are shown, and the user's moves as messages.
#include <algorithm>

#include "core.h"
#include "input.h"

namespace platform {

namespace {

// Keeps each bar's range and position in its Window and tells the backend when a program's call
// changes them or the style bits. The user's moves go the other way, as queued messages that leave
// the stored position alone; the program moves the bar itself with SetScrollPos. Values stay
// within 16 signed bits, the width in which a message carries a position.
constexpr int kLowest = -32768, kHighest = 32767;

ScrollBarState* barOf(HWND window, int bar) {
    Window* w = findWindow(window);
    // The bar serves as an array index below, so SB_BOTH is refused here.
    if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    return &w->scrollBars[bar];
}

DWORD styleBitOf(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

void tellBackend(HWND window) {
    if (findWindow(window)) backend().scrollBarsChanged(window);
}

}  // namespace

// ShowScrollBar reports only a change of style, so bars that a window already has in its style are
// announced through this call.
void showStyleScrollBars(HWND window) {
    Window* w = findWindow(window);
    if (w && (w->style & (WS_HSCROLL | WS_VSCROLL))) tellBackend(window);
}

void userScrolled(HWND window, int bar, WPARAM code, int position) {
    if (!barOf(window, bar)) return;
    // The position travels in the low word: -5 goes as 0xFFFB, to be read back as signed, and
    // 70,000 is first cut to 32,767.
    PostMessage(window, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, code,
                MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(std::clamp(position, kLowest, kHighest))), 0));
}

ScrollBarShown windowScrollBar(HWND window, int bar) {
    const ScrollBarState* state = barOf(window, bar);
    if (!state) return {};
    return {(findWindow(window)->style & styleBitOf(bar)) != 0, state->minimum, state->maximum, state->position};
}

}  // namespace platform

using namespace platform;

LONG GetWindowLong(HWND window, int index) {
    Window* w = findWindow(window);
    return w && index == GWL_STYLE ? static_cast<LONG>(w->style) : 0;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
    Window* w = findWindow(window);
    if (!w || (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH)) return FALSE;
    const DWORD bits = bar == SB_BOTH ? WS_HSCROLL | WS_VSCROLL : styleBitOf(bar);
    const DWORD style = show ? w->style | bits : w->style & ~bits;
    // SB_BOTH changes both bits under a single notice; a style that already fits causes none.
    if (style != w->style) {
        w->style = style;
        tellBackend(window);
    }
    return TRUE;
}

void SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL) {
    ScrollBarState* state = barOf(window, bar);
    if (!state) return;
    minimum = std::clamp(minimum, kLowest, kHighest);
    // Needs the clamped minimum. The maximum is never below it nor more than 32,767 above it: -100
    // to 40,000 becomes -100 to 32,667, and 10 to 5 becomes 10 to 10.
    maximum = std::clamp(maximum, minimum, std::min(kHighest, minimum + kHighest));
    state->minimum = minimum;
    state->maximum = maximum;
    // A position of 80 under a new range of 0 to 50 moves to 50.
    state->position = std::clamp(state->position, minimum, maximum);
    tellBackend(window);
}

void GetScrollRange(HWND window, int bar, int* minimum, int* maximum) {
    const ScrollBarState* state = barOf(window, bar);
    if (minimum) *minimum = state ? state->minimum : 0;
    if (maximum) *maximum = state ? state->maximum : 0;
}

int SetScrollPos(HWND window, int bar, int position, BOOL) {
    ScrollBarState* state = barOf(window, bar);
    if (!state) return 0;
    const int previous = state->position;
    state->position = std::clamp(position, state->minimum, state->maximum);
    // At 50 in a range of 0 to 50, a request for 90 stays at 50, so the backend hears nothing.
    if (state->position != previous) tellBackend(window);
    return previous;
}

int GetScrollPos(HWND window, int bar) {
    const ScrollBarState* state = barOf(window, bar);
    return state ? state->position : 0;
}

int GetSystemMetrics(int index) {
    return index == SM_CXVSCROLL || index == SM_CYHSCROLL ? backend().scrollBarThickness() : 0;
}
