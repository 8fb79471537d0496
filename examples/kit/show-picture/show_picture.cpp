// SPDX-License-Identifier: MIT
// show_picture PICTURE: a BMP or PCX file in a window of its own on the X display,
// stretched over the client area, until the window is closed.
// Exit status: 0 closed, 1 no display or a picture that cannot be shown, 2 usage.
#include <cstdio>

#include <pixelwren-kit/pixelwren.h>
#include <pixelwren-kit/screen.h>

namespace {

// What the window procedure keeps between messages.
struct Shown {
    const char* path = nullptr;
    HDC dc = 0;
    HPALETTE palette = 0;
    int16_t buffer = -1;
    int16_t width = 0, height = 0;  // the picture's
    int16_t clientWidth = 1, clientHeight = 1;
    bool failed = false;
} shown;

// The picture's size from its header, BMP tried first; false for a file that is neither.
bool measure(bool& isBmp) {
    uint8_t bmp[kPwBmpHeaderSize];
    isBmp = pwBmpHeader(shown.path, bmp) == PW_OK;
    if (isBmp) {
        pwBmpSize(bmp, &shown.width, &shown.height);
        return shown.width > 0 && shown.height > 0;
    }
    PcxHeader pcx;
    if (pwPcxHeader(shown.path, &pcx) != PW_OK) return false;
    int16_t minx, maxx, miny, maxy;
    pwPcxExtents(&pcx, &minx, &maxx, &miny, &maxy);
    shown.width = static_cast<int16_t>(maxx - minx + 1);
    shown.height = static_cast<int16_t>(maxy - miny + 1);
    return true;
}

// Bind, palette, start, buffer, display: the kit's calls in their order.
bool showPicture(HWND window) {
    shown.dc = GetDC(window);
    pwSetDC(shown.dc);
    shown.palette = pwDefaultPalette();
    pwRealize(shown.palette);
    pwInit();
    bool isBmp = false;
    if (!measure(isBmp)) return false;
    shown.buffer = pwBufferCreate(static_cast<uint16_t>(shown.width), static_cast<uint16_t>(shown.height));
    if (shown.buffer < 0) return false;
    pwBufferOpen(shown.buffer);
    pwBufferColors();
    pwMoveTo(0, 0);
    return (isBmp ? pwShowBmp(shown.path, 0) : pwShowPcx(shown.path, PW_AT_CURSOR)) == PW_OK;
}

void paint(HWND window) {
    PAINTSTRUCT ps;
    BeginPaint(window, &ps);
    pwPaste(0, static_cast<int16_t>(shown.width - 1), 0, static_cast<int16_t>(shown.height - 1), 0,
            static_cast<int16_t>(shown.clientWidth - 1), 0, static_cast<int16_t>(shown.clientHeight - 1));
    EndPaint(window, &ps);
}

void release(HWND window) {
    if (shown.buffer >= 0) {
        pwBufferClose();
        pwBufferFree(shown.buffer);
    }
    pwShutdown();
    DeleteObject(shown.palette);
    ReleaseDC(window, shown.dc);
    PostQuitMessage(0);
}

LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: shown.failed = !showPicture(window); return 0;
        case WM_SIZE:
            shown.clientWidth = static_cast<int16_t>(LOWORD(lParam));
            shown.clientHeight = static_cast<int16_t>(HIWORD(lParam));
            return 0;
        case WM_SETFOCUS:  // the palette again, which another window may have changed
            pwRealize(shown.palette);
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_PAINT: paint(window); return 0;
        case WM_DESTROY: release(window); return 0;
        default: return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: show_picture PICTURE\n", stderr);
        return 2;
    }
    PwScreen screen;
    if (!screen.useDesktop(argc, argv)) {
        std::fprintf(stderr, "show_picture: %s\n", screen.whyNot());
        return 1;
    }
    shown.path = argv[1];
    WNDCLASS windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &windowProc;
    windowClass.hbrBackground = GetStockObject(BLACK_BRUSH);
    windowClass.lpszClassName = "ShowPicture";
    RegisterClass(&windowClass);
    HWND window = CreateWindow("ShowPicture", shown.path, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 0, nullptr);
    if (shown.failed) {
        std::fprintf(stderr, "show_picture: %s: cannot be shown (not a BMP or PCX file it can show)\n", shown.path);
        DestroyWindow(window);
        return 1;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 0;
}
