// SPDX-License-Identifier: MIT
// The Windows-style operations that the kit and the program are written against.
// Only what they rely on is offered; behaviour follows what the callers need, not a
// complete imitation. Backends (headless, desktop) plug in behind platform/backend.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint16_t;
using BOOL = int;
using WPARAM = uint16_t;
using LPARAM = int32_t;
using LRESULT = int32_t;
using LPSTR = char*;
using LPCSTR = const char*;

// Every object handle is a small number; 0 is "none". Handles start at 32 so that
// a module handle is never mistaken for a load error code.
using HANDLE = uint16_t;
using HWND = HANDLE;
using HDC = HANDLE;
using HGDIOBJ = HANDLE;
using HPALETTE = HANDLE;
using HBITMAP = HANDLE;
using HBRUSH = HANDLE;
using HMENU = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HGLOBAL = HANDLE;
using HINSTANCE = HANDLE;
using HMODULE = HANDLE;
using HFILE = int16_t;

constexpr HFILE HFILE_ERROR = -1;
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

struct RECT {
    int16_t left, top, right, bottom;
};
struct POINT {
    int16_t x, y;
};

// --- GDI records -------------------------------------------------------------------
#pragma pack(push, 1)
struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];  // the colour table follows the header
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// A palette here never has more than 256 entries, so the record holds them all.
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[256];
};

constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD BI_RGB = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;

// GetDeviceCaps indices
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int RC_PALETTE = 0x0100;

// Stock objects
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int DEFAULT_PALETTE = 15;

int GetDeviceCaps(HDC dc, int index);
HDC GetDC(HWND window);  // 0: a DC for the whole screen
int ReleaseDC(HWND window, HDC dc);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);
void AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
HGDIOBJ GetStockObject(int which);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int StretchDIBits(HDC dc, int xDest, int yDest, int widthDest, int heightDest, int xSrc, int ySrc,
                  int widthSrc, int heightSrc, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);

// --- KERNEL --------------------------------------------------------------------------
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;

HGLOBAL GlobalAlloc(UINT flags, DWORD size);
void* GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);  // 0 on success

using FARPROC = void (*)();
HMODULE LoadLibrary(LPCSTR name);  // below 32: an error code
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
void FreeLibrary(HMODULE module);
// Names an entry by ordinal, as GetProcAddress expects.
inline LPCSTR MAKEINTRESOURCE(uint16_t ordinal) {
    return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(ordinal));
}

// Fills buffer with the folder the platform treats as the system folder, without a
// trailing separator; gives its length (or the length needed, when it does not fit).
UINT GetSystemDirectory(LPSTR buffer, UINT size);

LPSTR lstrcpy(LPSTR dest, LPCSTR source);
int lstrlen(LPCSTR text);
// printf-style formatting that never writes past the destination array.
template <size_t N, typename... Args>
int wsprintf(char (&dest)[N], LPCSTR format, Args... args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    int n = std::snprintf(dest, N, format, args...);
#pragma GCC diagnostic pop
    return n < 0 ? 0 : (static_cast<size_t>(n) >= N ? static_cast<int>(N - 1) : n);
}

// The tick counter: 1,193,180 / 65,536 ticks a second.
DWORD GetTickCounter();
// Milliseconds since the program started, for timers and anything timed finer than a tick.
DWORD GetTickCount();

// --- Files -----------------------------------------------------------------------------
constexpr int OF_READ = 0;
constexpr int OF_WRITE = 1;
constexpr int OF_READWRITE = 2;

HFILE _lopen(LPCSTR path, int mode);
HFILE _lcreat(LPCSTR path, int attribute);
int32_t _lread(HFILE file, void* buffer, UINT count);  // bytes read, 0 at the end, -1 on error
int32_t _lwrite(HFILE file, const void* buffer, UINT count);  // bytes written, -1 on error
LONG _llseek(HFILE file, LONG offset, int origin);  // the new position, -1 on error
HFILE _lclose(HFILE file);  // 0, or HFILE_ERROR

// --- USER: windows, messages, menus ----------------------------------------------------
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_COMMAND = 0x0111;
// The mouse over the client area: lParam holds x (low word) and y (high word) in client
// coordinates, wParam the MK_ keys held in its low byte; for the wheel, its high byte is
// the signed turn in notches, positive away from the user (a 16-bit wParam has no room
// for the turn in WHEEL_DELTA units that later interfaces give).
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr int WHEEL_DELTA = 120;  // one notch, in the units of userMouse's turn
inline int WheelNotches(WPARAM wParam) { return static_cast<int8_t>(wParam >> 8); }
constexpr UINT WM_DROPFILES = 0x0233;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr int16_t CW_USEDEFAULT = static_cast<int16_t>(0x8000);
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

inline LPCSTR IDI_APPLICATION = reinterpret_cast<LPCSTR>(32512);
inline LPCSTR IDC_ARROW = reinterpret_cast<LPCSTR>(32512);

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

inline WORD LOWORD(LPARAM v) { return static_cast<WORD>(static_cast<DWORD>(v) & 0xFFFF); }
inline WORD HIWORD(LPARAM v) { return static_cast<WORD>(static_cast<DWORD>(v) >> 16); }
inline LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

BOOL RegisterClass(const WNDCLASS* windowClass);
HWND CreateWindow(LPCSTR className, LPCSTR caption, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int show);
// The window over the whole screen, without its frame, or back as it was (a desktop of
// today has this; the old interface had none).
BOOL SetWindowFullscreen(HWND window, BOOL fullscreen);
BOOL IsWindowFullscreen(HWND window);
void UpdateWindow(HWND window);
BOOL IsWindow(HWND window);
HWND GetActiveWindow();
BOOL GetClientRect(HWND window, RECT* rect);
// The window's title; the backend shows the new one at once.
BOOL SetWindowText(HWND window, LPCSTR text);
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// A timer of the window: WM_TIMER with wParam id comes elapse milliseconds from now and
// every elapse milliseconds after, when no other message waits (as a repaint comes);
// the loop sleeps until then. Setting an id again restarts it with the new elapse. The
// timers go with their window. No timer procedures: timerProc must be null.
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);
UINT SetTimer(HWND window, UINT id, UINT elapse, TIMERPROC timerProc);
BOOL KillTimer(HWND window, UINT id);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
void EndPaint(HWND window, const PAINTSTRUCT* paint);
void InvalidateRect(HWND window, const RECT* rect, BOOL erase);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

// Scroll bars of a window's own, beside its client area, which shrinks while they are
// shown (a WM_SIZE follows). A bar's range and position are 16-bit, as the old interface
// had them; a range that is wider is cut to 32767. The user's moves come as WM_HSCROLL
// and WM_VSCROLL: the SB_ code in wParam, for the thumb its position in LOWORD(lParam).
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr int GWL_STYLE = -16;
LONG GetWindowLong(HWND window, int index);  // GWL_STYLE alone; 0 for another index
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_BOTH = 3;
constexpr WPARAM SB_LINEUP = 0;  // left, for the horizontal bar
constexpr WPARAM SB_LINEDOWN = 1;
constexpr WPARAM SB_PAGEUP = 2;
constexpr WPARAM SB_PAGEDOWN = 3;
constexpr WPARAM SB_THUMBPOSITION = 4;  // the thumb was let go here
constexpr WPARAM SB_THUMBTRACK = 5;     // the thumb is being dragged here
constexpr WPARAM SB_ENDSCROLL = 8;      // the button was let go
BOOL ShowScrollBar(HWND window, int bar, BOOL show);
void SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
void GetScrollRange(HWND window, int bar, int* minimum, int* maximum);
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);  // the previous position
int GetScrollPos(HWND window, int bar);
// The room a shown bar takes: the vertical bar's width, the horizontal one's height.
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
int GetSystemMetrics(int index);  // those two alone; 0 for another index

// Menus
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text);
HMENU GetMenu(HWND window);
int EnableMenuItem(HMENU menu, UINT id, UINT flags);  // the previous state, or -1
int GetMenuState(HMENU menu, UINT id, UINT flags);    // -1 when there is no such item
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
// The program's menu resources, looked up by LoadMenu without regard to case.
using MenuBuilder = HMENU (*)();
void RegisterMenuResource(LPCSTR name, MenuBuilder build);

// Message boxes
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr int IDOK = 1;
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Keyboard
constexpr int VK_BACK = 0x08;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;  // Page Up
constexpr int VK_NEXT = 0x22;   // Page Down
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_ADD = 0x6B;       // + on the keypad
constexpr int VK_SUBTRACT = 0x6D;  // - on the keypad
constexpr int VK_F11 = 0x7A;
int16_t GetAsyncKeyState(int virtualKey);  // top bit set while the key is down
void GetKeyboardState(BYTE* keys);       // 256 entries; 0x80 marks a key that is down
UINT MapVirtualKey(UINT code, UINT type);  // type 0: key to scan code, 1: scan code to key

// --- Files dropped on a window (the shell's drag and drop) ------------------------------
// WM_DROPFILES carries the drop in wParam; the window that takes it calls DragFinish.
using HDROP = HANDLE;
void DragAcceptFiles(HWND window, BOOL accept);
// The full path of file `index` into buffer, giving its length. Index 0xFFFF gives the
// number of files, a null buffer the length alone. A path that does not fit the buffer
// is not cut: nothing is copied and the call gives 0.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
void DragFinish(HDROP drop);

// --- Common dialogs ----------------------------------------------------------------------
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;  // pairs of description and pattern, each zero-ended, then one more zero
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;  // in: the proposed name; out: the full path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;  // out: the name without its folder
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    UINT nFileOffset;
    UINT nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};

BOOL GetOpenFileName(OPENFILENAME* dialog);
BOOL GetSaveFileName(OPENFILENAME* dialog);
// Why the last dialog gave 0: 0 when the user cancelled.
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
DWORD CommDlgExtendedError();
