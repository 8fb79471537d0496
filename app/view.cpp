// SPDX-License-Identifier: MIT
// The three views of the picture: stretched, fitted with its aspect ratio, actual size.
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

}  // namespace

RECT ViewRect() {
    const auto clientWidth = static_cast<int16_t>(app.clientWidth);
    const auto clientHeight = static_cast<int16_t>(app.clientHeight);
    if (app.view == View::Stretched) return {0, 0, clientWidth, clientHeight};
    if (app.imageWidth <= 0 || app.imageHeight <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return {0, 0, 0, 0};
    if (app.view == View::Actual) return {0, 0, app.imageWidth, app.imageHeight};
    return fittedRect(clientWidth, clientHeight, app.imageWidth, app.imageHeight);
}

void PasteImage() {
    const RECT to = ViewRect();
    if (app.view != View::Stretched) {
        if (to.right <= to.left || to.bottom <= to.top) return;
        // A picture of another size leaves some of the last one beside it: the
        // repaint whitens the whole client area and pastes again.
        if (!sameRect(to, app.pastedTo)) InvalidateRect(GetActiveWindow(), nullptr, TRUE);
        app.pastedTo = to;
    }
    pwPaste(0, static_cast<int16_t>(app.imageWidth - 1), 0, static_cast<int16_t>(app.imageHeight - 1), to.left,
            static_cast<int16_t>(to.right - 1), to.top, static_cast<int16_t>(to.bottom - 1));
}

void ToggleView(HWND window, View view) {
    app.view = app.view == view ? View::Stretched : view;
    InvalidateRect(window, nullptr, TRUE);
}
