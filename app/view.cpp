// SPDX-License-Identifier: MIT
// The views of the picture: stretched, fitted with its aspect ratio, actual size, and
// zoomed (zoom.cpp), which shows the part of the picture that the client area holds.
#include <algorithm>

#include "commands.h"

namespace {

// The largest rectangle of the picture's shape inside the client area, centred.
RECT fittedRect(int clientWidth, int clientHeight, int width, int height) {
    int w = clientWidth, h = clientHeight;
    if (int64_t{width} * clientHeight <= int64_t{clientWidth} * height)
        w = std::max(1, static_cast<int>((int64_t{width} * clientHeight + height / 2) / height));
    else
        h = std::max(1, static_cast<int>((int64_t{height} * clientWidth + width / 2) / width));
    const int left = (clientWidth - w) / 2, top = (clientHeight - h) / 2;
    return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + w),
            static_cast<int16_t>(top + h)};
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether a paste at to covers all that one at before left in the client area: a zoomed
// picture that moves inside a larger one needs no whitening.
bool coversShown(const RECT& to, const RECT& before) {
    const int left = std::max<int>(before.left, 0), top = std::max<int>(before.top, 0);
    const int right = std::min<int>(before.right, app.clientWidth), bottom = std::min<int>(before.bottom, app.clientHeight);
    if (right <= left || bottom <= top) return true;
    return to.left <= left && to.top <= top && to.right >= right && to.bottom >= bottom;
}

}  // namespace

RECT ViewRect() {
    const auto clientWidth = static_cast<int16_t>(app.clientWidth);
    const auto clientHeight = static_cast<int16_t>(app.clientHeight);
    if (app.view == View::Stretched) return {0, 0, clientWidth, clientHeight};
    if (app.imageWidth <= 0 || app.imageHeight <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return {0, 0, 0, 0};
    if (app.view == View::Actual) return {0, 0, app.imageWidth, app.imageHeight};
    if (app.view == View::Zoomed) {
        ZoomedPaste paste;
        return ZoomedPasteNow(paste) ? paste.to : RECT{0, 0, 0, 0};
    }
    return fittedRect(clientWidth, clientHeight, app.imageWidth, app.imageHeight);
}

void PasteImage() {
    UpdateScrollBars(GetActiveWindow());
    const RECT to = ViewRect();
    if (app.view != View::Stretched) {
        if (to.right <= to.left || to.bottom <= to.top) return;
        // A picture of another size leaves some of the last one beside it: the
        // repaint whitens the whole client area and pastes again.
        const bool whiten = app.view == View::Zoomed ? !coversShown(to, app.pastedTo) : !sameRect(to, app.pastedTo);
        if (whiten) InvalidateRect(GetActiveWindow(), nullptr, TRUE);
        app.pastedTo = to;
    }
    if (app.view == View::Zoomed) {
        ZoomedPaste paste;
        if (ZoomedPasteNow(paste))
            pwPaste(paste.left, paste.right, paste.top, paste.bottom, paste.to.left,
                    static_cast<int16_t>(paste.to.right - 1), paste.to.top, static_cast<int16_t>(paste.to.bottom - 1));
        return;
    }
    pwPaste(0, static_cast<int16_t>(app.imageWidth - 1), 0, static_cast<int16_t>(app.imageHeight - 1), to.left,
            static_cast<int16_t>(to.right - 1), to.top, static_cast<int16_t>(to.bottom - 1));
}

void ToggleView(HWND window, View view) {
    app.view = app.view == view ? View::Stretched : view;
    InvalidateRect(window, nullptr, TRUE);
}
