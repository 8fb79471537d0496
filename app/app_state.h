// SPDX-License-Identifier: MIT
// The program's globals.
#pragma once

#include "kit/core/pixelwren.h"
#include "playback_state.h"

// Titles and paths are sized for Linux names; a name that does not fit is refused.
constexpr int kTitleSize = 256;
constexpr int kPathSize = 4096;

// How the picture fills the client area: stretched over all of it (the program's start),
// fitted inside it with its aspect ratio kept, at its actual size from the top left, or
// zoomed: at a power of two of its size, panned (app.zoom).
enum class View : uint8_t { Stretched, Fitted, Actual, Zoomed };

// The zoomed view: the picture at 2^step of its size (1/8 to 32), and the picture's point
// at the client area's top left (negative where a picture smaller than the client area is
// centred); a drag in progress remembers where the mouse was.
struct ZoomState {
    int step;
    double originX, originY;
    bool dragging;
    int dragX, dragY;
};

struct AppState {
    char fileTitle[kTitleSize];
    ColorTriple imagePalette[256];
    char dialogTitle[kTitleSize];
    char filePath[kPathSize];
    char message[kPathSize + 256];
    uint8_t header[128];
    char dialogFile[kPathSize];
    HMENU menu;
    HPALETTE paletteHandle;
    int32_t colorCount;  // a true-colour file's reach its colour bits (16777216 for 24 bits)
    int16_t imageHeight;
    int16_t imageWidth;
    int16_t buffer;
    uint16_t clientWidth;
    uint16_t clientHeight;
    HDC windowDC;
    uint16_t frameCount;
    FlicContext flic;
    // The handle of the flic that the program holds open in flic, or HFILE_ERROR. Kept
    // apart from flic, whose handle may be stale once closed.
    HFILE openFlic;
    View view;
    RECT pastedTo;  // where the last paste outside the stretched view put the picture
    // Where the file dialogs start: the folder of the file opened or saved last; empty
    // for the current folder.
    char dialogFolder[kPathSize];
    ZoomState zoom;
    FlicPlayback playback;
};

extern AppState app;

// Menu commands
constexpr UINT kCmdQuit = 4;
constexpr UINT kCmdBmpOpen = 101, kCmdBmpMake = 102, kCmdBmpInfo = 103;
constexpr UINT kCmdPcxOpen = 201, kCmdPcxMake = 202, kCmdPcxInfo = 203;
constexpr UINT kCmdFlicOpen = 301, kCmdFlicPlay = 302, kCmdFlicFrame = 303, kCmdFlicReset = 304,
               kCmdFlicInfo = 305;

LRESULT WINDOWPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The program's entry: registers the class, makes the window and runs the loop.
int ProgramEntry(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
// The two halves of the entry: the shown window with the first listed file open in it
// (StartProgram), and the loop until WM_QUIT.
HWND StartProgram(HINSTANCE instance, HINSTANCE previous, int show);
HWND CreateMainWindow(HINSTANCE instance, HINSTANCE previous, int show);
int RunMessageLoop();
void RegisterProgramResources();
// Gives the program's globals their starting values, as at program start.
void ResetAppState();

// Closes the flic that app.flic holds open, if any.
void CloseOpenFlic();

int ChooseOpenFile(LPCSTR description, LPCSTR pattern);
// Takes a path as if the Open dialog had chosen it, for a file named on the command line
// or dropped on the window: 1, or -1 once the dialog's own box has refused a name too long.
int TakeChosenFile(LPCSTR path);
int ChooseSaveFile(LPCSTR defaultExtension);
void ResizeBuffer();
// Pastes the picture (app.imageWidth x app.imageHeight) where the view puts it; in the
// stretched view over the whole client area.
void PasteImage();
// Where the view puts the picture in the client area.
RECT ViewRect();
// Switches to this view, or back to the stretched one if it is the view already, and
// repaints the window.
void ToggleView(HWND window, View view);
// The zoomed view (zoom.cpp). ZoomBy goes steps powers of two up or down from the scale
// shown now, keeping the picture's point under client point (x, y) in place.
void ZoomBy(HWND window, int steps, int x, int y);
// Moves the zoomed picture by (dx, dy) client pixels (the actual size becomes the zoomed
// view at 1x); false when the picture cannot move that way (it fits the client area).
bool PanBy(HWND window, int dx, int dy);
// Whether the zoomed picture is larger than the client area across (horizontal) or down.
bool ZoomedPictureOverflows(bool horizontal);
// The zoomed view's scroll bars (scroll_bars.cpp): UpdateScrollBars shows each where the
// zoomed picture is larger than the window that way, and hides it otherwise, with its
// thumb where the picture is; UseScrollBar pans for a bar's WM_HSCROLL or WM_VSCROLL.
void UpdateScrollBars(HWND window);
void UseScrollBar(HWND window, UINT message, WPARAM code, LPARAM lParam);
// The left button's drag pans the zoomed or actual-size picture.
void StartDrag(int x, int y);
void DragTo(HWND window, int x, int y);
void EndDrag();
// The paste of the zoomed view: which rows and columns of the picture go where.
struct ZoomedPaste {
    int16_t left, right, top, bottom;  // of the picture, inclusive
    RECT to;                           // in the client area, its right and bottom past the end
};
bool ZoomedPasteNow(ZoomedPaste& paste);
// The menu after a picture was opened: its own Make and Info and the other picture
// format's Make enabled, in that order; the other's Info and the flic items grayed.
void EnablePictureMenu(UINT make, UINT info, UINT otherMake, UINT otherInfo);
