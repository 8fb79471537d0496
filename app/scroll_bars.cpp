// SPDX-License-Identifier: MIT
// The zoomed view's scroll bars: shown where the zoomed picture is larger than the window
// that way, their thumbs where the picture is panned to, and their moves pan it. A bar
// counts shown pixels of the picture, in steps large enough for its 16-bit range.
#include <algorithm>
#include <cmath>

#include "commands.h"

namespace {

constexpr int kMostPosition = 32767;

struct Axis {
    double shown = 0;   // the zoomed picture's length, in client pixels
    double offset = 0;  // how far the picture's start lies before the client area's
    int client = 0;
};

Axis axisOf(int bar) {
    const double scale = std::ldexp(1.0, app.zoom.step);
    if (bar == SB_HORZ) return {app.imageWidth * scale, app.zoom.originX * scale, app.clientWidth};
    return {app.imageHeight * scale, app.zoom.originY * scale, app.clientHeight};
}

// How far the picture can move, and the shown pixels of one step of the bar.
double reachOf(const Axis& axis) { return std::max(0.0, axis.shown - axis.client); }
int unitOf(const Axis& axis) { return std::max(1, static_cast<int>(std::ceil(reachOf(axis) / kMostPosition))); }

bool zoomedPictureThere() {
    return app.view == View::Zoomed && app.imageWidth > 0 && app.imageHeight > 0;
}

// Which bars the picture needs in the whole area that the client and its bars share.
void barsNeeded(HWND window, bool& across, bool& down) {
    across = down = false;
    if (!zoomedPictureThere()) return;
    RECT client;
    GetClientRect(window, &client);
    const LONG style = GetWindowLong(window, GWL_STYLE);
    const int width = client.right + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    const int height = client.bottom + ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    const double scale = std::ldexp(1.0, app.zoom.step);
    const double shownWidth = app.imageWidth * scale, shownHeight = app.imageHeight * scale;
    across = shownWidth > width;
    down = shownHeight > height;
    // One bar takes room that the picture may then need the other way.
    if (across && !down) down = shownHeight > height - GetSystemMetrics(SM_CYHSCROLL);
    if (down && !across) across = shownWidth > width - GetSystemMetrics(SM_CXVSCROLL);
}

void placeBar(HWND window, int bar) {
    const Axis axis = axisOf(bar);
    const int unit = unitOf(axis);
    const double reach = reachOf(axis);
    SetScrollRange(window, bar, 0, static_cast<int>(std::ceil(reach / unit)), FALSE);
    SetScrollPos(window, bar, static_cast<int>(std::lround(std::clamp(axis.offset, 0.0, reach) / unit)), TRUE);
}

}  // namespace

void UpdateScrollBars(HWND window) {
    bool across, down;
    barsNeeded(window, across, down);
    ShowScrollBar(window, SB_HORZ, across ? TRUE : FALSE);
    ShowScrollBar(window, SB_VERT, down ? TRUE : FALSE);
    // The bars' room comes off the client area at once; the WM_SIZE that follows agrees.
    RECT client;
    if (GetClientRect(window, &client)) {
        app.clientWidth = static_cast<uint16_t>(client.right);
        app.clientHeight = static_cast<uint16_t>(client.bottom);
    }
    if (across) placeBar(window, SB_HORZ);
    if (down) placeBar(window, SB_VERT);
}

void UseScrollBar(HWND window, UINT message, WPARAM code, LPARAM lParam) {
    if (!zoomedPictureThere()) return;
    const int bar = message == WM_HSCROLL ? SB_HORZ : SB_VERT;
    const Axis axis = axisOf(bar);
    const int line = std::max(1, axis.client / 8), page = std::max(1, axis.client - line);
    double by = 0;  // how far the picture moves back, in client pixels
    switch (code) {
        case SB_LINEUP: by = -line; break;
        case SB_LINEDOWN: by = line; break;
        case SB_PAGEUP: by = -page; break;
        case SB_PAGEDOWN: by = page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            by = static_cast<int16_t>(LOWORD(lParam)) * unitOf(axis) - std::clamp(axis.offset, 0.0, reachOf(axis));
            break;
        default: return;
    }
    const int move = -static_cast<int>(std::lround(by));
    if (move == 0) return;
    if (bar == SB_HORZ)
        PanBy(window, move, 0);
    else
        PanBy(window, 0, move);
    UpdateScrollBars(window);
}
