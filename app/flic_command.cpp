// The FLI/FLC menu's commands.
#include "app_state.h"

namespace {

// The handle of the flic that the program holds open in app.flic, or HFILE_ERROR. Kept
// apart from app.flic, whose handle may be stale once closed.
HFILE openFlic = HFILE_ERROR;

void pasteFrame() {
    pwPaste(0, static_cast<int16_t>(app.imageWidth - 1), 0, static_cast<int16_t>(app.imageHeight - 1),
            0, static_cast<int16_t>(app.clientWidth - 1), 0, static_cast<int16_t>(app.clientHeight - 1));
}

uint16_t headerWord(int offset) {
    return static_cast<uint16_t>(app.header[offset] | (app.header[offset + 1] << 8));
}

// Opens the chosen file into app.flic; the flic opened before is closed once the new one
// is open, so no handle is left behind. If the open fails, app.flic stays as it was.
void replaceOpenFlic() {
    FlicContext next{};
    if (pwFlicOpen(app.filePath, &next) != 0) return;
    CloseOpenFlic();
    app.flic = next;
    openFlic = next.handle;
}

void enableFlicMenu() {
    for (UINT id : {kCmdFlicPlay, kCmdFlicFrame, kCmdFlicReset, kCmdFlicInfo})
        EnableMenuItem(app.menu, id, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(app.menu, kCmdBmpMake, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(app.menu, kCmdBmpInfo, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(app.menu, kCmdPcxMake, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(app.menu, kCmdPcxInfo, MF_BYCOMMAND | MF_GRAYED);
}

void openCommand() {
    if (ChooseOpenFile("flic files (*.FLI,*.FLC)", "*.FLI;*.FLC") == -1) return;
    if (pwFlicHeader(app.filePath, app.header) < 0) {
        wsprintf(app.message, "%s is not an FLI or FLC file.", app.dialogTitle);
        MessageBox(GetActiveWindow(), app.message, "flic", MB_OK | MB_ICONSTOP);
        return;
    }
    pwFlicSize(app.header, &app.imageWidth, &app.imageHeight);
    ResizeBuffer();
    if (BufferTooLarge("flic")) return;
    replaceOpenFlic();
    pwFlicPlayFrames(&app.flic, 1, 0);
    pasteFrame();
    app.colorCount = 256;
    app.frameCount = headerWord(6);
    enableFlicMenu();
}

void playCommand() {
    pwFlicPlay(app.filePath, 0, PW_NO_DELAY);
    // The program's own flic goes back to its start; the window keeps the last frame.
    pwFlicSkip(&app.flic, -1);
}

void frameCommand() {
    if (pwFlicPlayFrames(&app.flic, 1, 0) == 0) {
        // Past the last frame: wrap to the first.
        pwFlicSkip(&app.flic, -1);
        pwFlicPlayFrames(&app.flic, 1, 0);
    }
    pasteFrame();
}

void resetCommand() {
    pwFlicSkip(&app.flic, -1);
    pwFlicPlayFrames(&app.flic, 1, 0);
    pasteFrame();
}

void infoCommand() {
    wsprintf(app.message, "%s\n%dx%d pixels\n%d frames", app.fileTitle, app.imageWidth,
             app.imageHeight, static_cast<int16_t>(app.frameCount));
    MessageBox(GetActiveWindow(), app.message, "FLI/FLC", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void CloseOpenFlic() {
    if (openFlic != HFILE_ERROR && app.flic.handle == openFlic) pwFlicClose(&app.flic);
    openFlic = HFILE_ERROR;
}

void FlicCommand(UINT command) {
    switch (command) {
        case kCmdFlicOpen: openCommand(); break;
        case kCmdFlicPlay: playCommand(); break;
        case kCmdFlicFrame: frameCommand(); break;
        case kCmdFlicReset: resetCommand(); break;
        case kCmdFlicInfo: infoCommand(); break;
        default: break;
    }
}
