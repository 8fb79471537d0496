// SPDX-License-Identifier: MIT
// The window procedure: binds the kit to the window, repaints, dispatches commands, keys
// and dropped files, and releases everything when the window goes.
#include <algorithm>
#include <string>
#include <vector>

#include "commands.h"
#include "file_list.h"
#include "playback.h"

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
    DragAcceptFiles(window, TRUE);
}

void onPaint(HWND window) {
    UpdateScrollBars(window);
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    // The paste goes to the kit's window DC; the paint DC only brackets it. Stretched,
    // the whole buffer goes over the client area, the columns that round its width up to
    // a multiple of 4 included; the other views show the picture alone.
    if (app.view == View::Stretched) {
        pwPaste(0, pwGetMaxX(), 0, pwGetMaxY(), 0, static_cast<int16_t>(app.clientWidth - 1), 0,
                static_cast<int16_t>(app.clientHeight - 1));
    } else {
        // The repaint has whitened the client area, so nothing of another picture is left.
        app.pastedTo = ViewRect();
        PasteImage();
    }
    EndPaint(window, &paint);
}

// The dropped files become the list, and the first opens as if given on the command line
// (one file brings its folder's other files, as there).
void onDrop(HDROP drop) {
    std::vector<std::string> files;
    const UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::string path(DragQueryFile(drop, i, nullptr, 0), '\0');
        DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
        files.push_back(path);
    }
    DragFinish(drop);
    BrowseFiles(files);
    ShowResult(OpenListedFile(0));
}

// The left button drags a zoomed picture; Ctrl with the wheel zooms about the mouse, the
// wheel alone moves a zoomed picture up and down.
void onMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    switch (message) {
        case WM_LBUTTONDOWN: StartDrag(x, y); break;
        case WM_MOUSEMOVE:
            if (wParam & MK_LBUTTON) DragTo(window, x, y);
            break;
        case WM_LBUTTONUP:
            // The release ends the drag where it is, whatever motion the server merged.
            if (app.zoom.dragging) DragTo(window, x, y);
            EndDrag();
            break;
        default: {
            const int notches = WheelNotches(wParam);
            if (notches == 0) break;
            if (wParam & MK_CONTROL)
                ZoomBy(window, notches > 0 ? 1 : -1, x, y);
            else
                PanBy(window, 0, notches * std::max(1, app.clientHeight / 8));
            break;
        }
    }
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
        case WM_KEYDOWN:
            if (UseKey(window, wParam)) return 0;
            break;
        case WM_CHAR:
            if (UseCharacter(window, wParam)) return 0;
            break;
        case WM_DROPFILES: onDrop(wParam); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
        case WM_MOUSEWHEEL: onMouse(window, message, wParam, lParam); return 0;
        case WM_TIMER:
            if (wParam == kPlaybackTimer) PlayOnTimer(window);
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL: UseScrollBar(window, message, wParam, lParam); return 0;
        case WM_DESTROY: onDestroy(window); return 0;
        default: break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
