// The window procedure: binds the kit to the window, repaints, dispatches commands and
// releases everything when the window goes.
#include "commands.h"

namespace {

void onCreate(HWND window) {
    app.windowDC = GetDC(window);
    pwSetDC(app.windowDC);
    app.paletteHandle = pwDefaultPalette();
    pwRealize(app.paletteHandle);
    pwInit();
    app.buffer = pwBufferCreate(1, 1);
    pwBufferOpen(app.buffer);
    pwBufferColors();
    pwSetColor(25);  // white in every palette layout
    pwFillPage();
    app.menu = GetMenu(window);
}

void onPaint(HWND window) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    // The paste goes to the kit's window DC; the paint DC only brackets it.
    pwPaste(0, pwGetMaxX(), 0, pwGetMaxY(), 0, static_cast<int16_t>(app.clientWidth - 1), 0,
            static_cast<int16_t>(app.clientHeight - 1));
    EndPaint(window, &paint);
}

void onDestroy(HWND window) {
    CloseOpenFlic();
    pwBufferClose();
    pwBufferFree(app.buffer);
    pwShutdown();
    DeleteObject(app.paletteHandle);
    ReleaseDC(window, app.windowDC);
    PostQuitMessage(0);
}

}  // namespace

LRESULT WINDOWPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: onCreate(window); return 0;
        case WM_SIZE:
            app.clientWidth = LOWORD(lParam);
            app.clientHeight = HIWORD(lParam);
            return 0;
        case WM_SETFOCUS:
            pwRealize(app.paletteHandle);
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_PAINT: onPaint(window); return 0;
        case WM_COMMAND:
            if (wParam == kCmdQuit) {
                SendMessage(window, WM_CLOSE, 0, 0);
                return 0;
            }
            if (CommandHandler handler = FindCommand(wParam)) {
                ShowResult(handler());
                return 0;
            }
            break;
        case WM_DESTROY: onDestroy(window); return 0;
        default: break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
