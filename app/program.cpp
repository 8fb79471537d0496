// SPDX-License-Identifier: MIT
// The program's entry, its window class and its one menu resource.
#include "commands.h"
#include "file_list.h"
#include "picture_formats.h"

namespace {

// Being constexpr, this lets app be filled at compile time, before any constructor in another file
// could read it. openFlic is set apart because a zeroed handle would not compare equal to
// HFILE_ERROR.
constexpr AppState startingState() {
    AppState state{};
    state.openFlic = HFILE_ERROR;
    return state;
}

struct MenuLine {
    const char* text;
    UINT command;
    bool grayed;
};

// The count must match the array, since the pointer carries no length. Once appended to the bar
// with MF_POPUP, the menu is destroyed along with it.
HMENU popup(const MenuLine* lines, int count) {
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < count; ++i)
        AppendMenu(menu, MF_STRING | (lines[i].grayed ? MF_GRAYED : MF_ENABLED), lines[i].command,
                   lines[i].text);
    return menu;
}

// The Opens and Quit start enabled, as there is no picture yet. The grayed Frame item is also
// state: FlicShown reads it, and a timer tick that finds it grayed ends playback.
HMENU buildMainMenu() {
    static const MenuLine bmp[] = {
        {"&Open", kCmdBmpOpen, false}, {"&Make", kCmdBmpMake, true}, {"&Info", kCmdBmpInfo, true}};
    static const MenuLine pcx[] = {
        {"&Open", kCmdPcxOpen, false}, {"&Make", kCmdPcxMake, true}, {"&Info", kCmdPcxInfo, true}};
    static const MenuLine flic[] = {{"&Open", kCmdFlicOpen, false},  {"&Play", kCmdFlicPlay, true},
                                    {"&Frame", kCmdFlicFrame, true}, {"&Reset", kCmdFlicReset, true},
                                    {"&Info", kCmdFlicInfo, true}};
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, popup(bmp, 3), "&BMP");
    AppendMenu(bar, MF_POPUP, popup(pcx, 3), "&PCX");
    AppendMenu(bar, MF_POPUP, popup(flic, 5), "&FLI/FLC");
    AppendMenu(bar, MF_STRING, kCmdQuit, "&Quit");
    return bar;
}

}  // namespace

constinit AppState app = startingState();

// Overwrites the handles in app without releasing them, so what they hold must be given up first,
// as onDestroy does.
void ResetAppState() {
    app = startingState();
    SetFileList({});
    SetShownStillCaption("BMP");
}

// Given BMP's ids first and PCX's as the others, both Makes and BMP's Info are enabled, while
// PCX's Info and the four flic items are grayed.
void EnablePictureMenu(UINT make, UINT info, UINT otherMake, UINT otherInfo) {
    for (UINT id : {make, info, otherMake}) EnableMenuItem(app.menu, id, MF_ENABLED);
    for (UINT id : {otherInfo, kCmdFlicPlay, kCmdFlicFrame, kCmdFlicReset, kCmdFlicInfo})
        EnableMenuItem(app.menu, id, MF_GRAYED);
}

CommandResult PictureInfo(LPCSTR caption) {
    // Sizes are 16 bits unsigned: 40000 is not -25536.
    wsprintf(app.message, "%s\n%ux%u pixels\n%d colors", app.fileTitle, static_cast<unsigned>(static_cast<uint16_t>(app.imageWidth)),
             static_cast<unsigned>(static_cast<uint16_t>(app.imageHeight)), app.colorCount);
    return Information(caption);
}

void RegisterProgramResources() { RegisterMenuResource("PWIMAGE", &buildMainMenu); }

HWND CreateMainWindow(HINSTANCE instance, HINSTANCE previous, int show) {
    RegisterProgramResources();
    if (!previous) {
        WNDCLASS windowClass{};
        // WM_SIZE only records the new size; these styles make a resize repaint the whole client
        // area.
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = &WINDOWPROC;
        windowClass.cbClsExtra = 0;
        windowClass.cbWndExtra = 0;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIcon(0, IDI_APPLICATION);
        windowClass.hCursor = LoadCursor(0, IDC_ARROW);
        // BeginPaint erases with this brush, which onPaint counts on to whiten what another
        // picture left.
        windowClass.hbrBackground = GetStockObject(WHITE_BRUSH);
        windowClass.lpszMenuName = "PWimage";
        windowClass.lpszClassName = "PWimage";
        RegisterClass(&windowClass);
    }
    // WM_CREATE is handled inside this call, so app.menu, the window DC and the first buffer are
    // set before StartProgram opens a file.
    HWND window = CreateWindow("PWimage", "Image File Demo", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, instance, nullptr);
    ShowWindow(window, show);
    UpdateWindow(window);
    return window;
}

int RunMessageLoop() {
    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}

HWND StartProgram(HINSTANCE instance, HINSTANCE previous, int show) {
    HWND window = CreateMainWindow(instance, previous, show);
    ShowResult(OpenListedFile(0));
    return window;
}

int ProgramEntry(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
    StartProgram(instance, previous, show);
    return RunMessageLoop();
}
