// SPDX-License-Identifier: MIT
// The zoomed view: the picture at a power of two of its size, from 1/8 to 32, moved by
// drags, the arrow keys and the wheel, and zoomed about the mouse or the centre.
#include <algorithm>
#include <cmath>

#include "commands.h"

namespace {

constexpr int kFewestStep = -3, kMostStep = 5;

double scaleOf(int step) { return std::ldexp(1.0, step); }

// One axis of the zoomed paste: the picture's [first, end) shown at client [at, atEnd).
struct Span {
    int first = 0, end = 0;
    int at = 0, atEnd = 0;
};

// Keeps origin where the picture covers the client area, or centres a smaller picture,
// and gives what of the picture shows.
Span spanOf(int picture, int client, double scale, double& origin) {
    const double shown = picture * scale, across = client / scale;
    if (shown <= client)
        origin = -(client - shown) / 2 / scale;
    else
        origin = std::clamp(origin, 0.0, picture - across);
    Span span;
    span.first = std::max(0, static_cast<int>(std::floor(origin)));
    span.end = std::min(picture, static_cast<int>(std::ceil(origin + across)));
    span.at = static_cast<int>(std::lround((span.first - origin) * scale));
    span.atEnd = static_cast<int>(std::lround((span.end - origin) * scale));
    // A paste's corners are 16-bit; a zoomed column reaches at most one pixel of the
    // picture past the client area.
    span.atEnd = std::min(span.atEnd, 32767);
    return span;
}

// The scale and the picture's point at the client's top left of the view shown now.
void placementNow(double& scale, double& originX, double& originY) {
    if (app.view == View::Zoomed) {
        scale = scaleOf(app.zoom.step);
        originX = app.zoom.originX;
        originY = app.zoom.originY;
        return;
    }
    if (app.view == View::Actual) {
        scale = 1;
        originX = originY = 0;
        return;
    }
    // Fitted, and the stretched view taken as fitted: the scale of the narrower fit.
    const double across = static_cast<double>(app.clientWidth) / app.imageWidth;
    const double down = static_cast<double>(app.clientHeight) / app.imageHeight;
    scale = std::min(across, down);
    originX = -(app.clientWidth - app.imageWidth * scale) / 2 / scale;
    originY = -(app.clientHeight - app.imageHeight * scale) / 2 / scale;
}

bool pictureShown() { return app.imageWidth > 0 && app.imageHeight > 0 && app.clientWidth > 0 && app.clientHeight > 0; }

// Keeps the origin inside what the picture allows, as the paste will.
void settleOrigin() {
    const double scale = scaleOf(app.zoom.step);
    spanOf(app.imageWidth, app.clientWidth, scale, app.zoom.originX);
    spanOf(app.imageHeight, app.clientHeight, scale, app.zoom.originY);
}

}  // namespace

void ZoomBy(HWND window, int steps, int x, int y) {
    if (!pictureShown() || steps == 0) return;
    double scale, originX, originY;
    placementNow(scale, originX, originY);
    // From a scale between two powers of two, the first step lands on the nearer one
    // in that direction.
    const double exact = std::log2(scale);
    int step = steps > 0 ? static_cast<int>(std::floor(exact + 1e-9)) + steps
                         : static_cast<int>(std::ceil(exact - 1e-9)) + steps;
    if (app.view == View::Zoomed) step = app.zoom.step + steps;
    step = std::clamp(step, kFewestStep, kMostStep);
    if (app.view == View::Zoomed && step == app.zoom.step) return;
    const double pointX = originX + x / scale, pointY = originY + y / scale;
    const double next = scaleOf(step);
    app.zoom.step = step;
    app.zoom.originX = pointX - x / next;
    app.zoom.originY = pointY - y / next;
    app.view = View::Zoomed;
    settleOrigin();
    InvalidateRect(window, nullptr, TRUE);
}

bool ZoomedPictureOverflows(bool horizontal) {
    if (app.view != View::Zoomed || !pictureShown()) return false;
    const double scale = scaleOf(app.zoom.step);
    return horizontal ? app.imageWidth * scale > app.clientWidth : app.imageHeight * scale > app.clientHeight;
}

bool PanBy(HWND window, int dx, int dy) {
    if (!pictureShown()) return false;
    if (app.view == View::Actual) {
        app.view = View::Zoomed;
        app.zoom.step = 0;
        app.zoom.originX = app.zoom.originY = 0;
    }
    if (app.view != View::Zoomed) return false;
    const double scale = scaleOf(app.zoom.step);
    const double beforeX = app.zoom.originX, beforeY = app.zoom.originY;
    app.zoom.originX -= dx / scale;
    app.zoom.originY -= dy / scale;
    settleOrigin();
    if (app.zoom.originX == beforeX && app.zoom.originY == beforeY) return false;
    InvalidateRect(window, nullptr, FALSE);
    return true;
}

void StartDrag(int x, int y) {
    app.zoom.dragging = app.view == View::Zoomed || app.view == View::Actual;
    app.zoom.dragX = x;
    app.zoom.dragY = y;
}

void DragTo(HWND window, int x, int y) {
    // A press that came while the program was busy was not taken: the drag starts here.
    if (!app.zoom.dragging) return StartDrag(x, y);
    PanBy(window, x - app.zoom.dragX, y - app.zoom.dragY);
    app.zoom.dragX = x;
    app.zoom.dragY = y;
}

void EndDrag() { app.zoom.dragging = false; }

bool ZoomedPasteNow(ZoomedPaste& paste) {
    if (!pictureShown()) return false;
    const double scale = scaleOf(app.zoom.step);
    const Span across = spanOf(app.imageWidth, app.clientWidth, scale, app.zoom.originX);
    const Span down = spanOf(app.imageHeight, app.clientHeight, scale, app.zoom.originY);
    if (across.atEnd <= across.at || down.atEnd <= down.at) return false;
    paste.left = static_cast<int16_t>(across.first);
    paste.right = static_cast<int16_t>(across.end - 1);
    paste.top = static_cast<int16_t>(down.first);
    paste.bottom = static_cast<int16_t>(down.end - 1);
    paste.to = {static_cast<int16_t>(across.at), static_cast<int16_t>(down.at), static_cast<int16_t>(across.atEnd),
                static_cast<int16_t>(down.atEnd)};
    return true;
}
