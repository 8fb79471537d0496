// The FLI/FLC menu's commands.
#include "commands.h"

namespace {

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
    if (pwFlicOpen(app.filePath, &next) != PW_OK) return;
    CloseOpenFlic();
    app.flic = next;
    app.openFlic = next.handle;
}

void enableFlicMenu() {
    for (UINT id : {kCmdFlicPlay, kCmdFlicFrame, kCmdFlicReset, kCmdFlicInfo})
        EnableMenuItem(app.menu, id, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(app.menu, kCmdBmpMake, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(app.menu, kCmdBmpInfo, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(app.menu, kCmdPcxMake, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(app.menu, kCmdPcxInfo, MF_BYCOMMAND | MF_GRAYED);
}

constexpr LPCSTR kCaption = "flic";

}  // namespace

void CloseOpenFlic() {
    if (app.openFlic != HFILE_ERROR && app.flic.handle == app.openFlic) pwFlicClose(&app.flic);
    app.openFlic = HFILE_ERROR;
}

CommandResult FlicOpen() {
    if (ChooseOpenFile("flic files (*.FLI,*.FLC)", "*.FLI;*.FLC") != 1) return NoFileChosen();
    return FlicOpenChosen();
}

CommandResult FlicOpenChosen() {
    if (pwFlicHeader(app.filePath, app.header) != PW_OK)
        return StopNamingFile(CommandStatus::NotTaken, kCaption, "%s is not an FLI or FLC file.");
    pwFlicSize(app.header, &app.imageWidth, &app.imageHeight);
    if (CommandResult sized = BufferForImage(kCaption); !sized.done()) return sized;
    replaceOpenFlic();
    pwFlicPlayFrames(&app.flic, 1, 0);
    pasteFrame();
    app.colorCount = 256;
    app.frameCount = headerWord(6);
    enableFlicMenu();
    return {};
}

CommandResult FlicPlay() {
    pwFlicPlay(app.filePath, 0, PW_NO_DELAY);
    // The program's own flic goes back to its start; the window keeps the last frame.
    pwFlicSkip(&app.flic, -1);
    return {};
}

CommandResult FlicFrame() {
    if (pwFlicPlayFrames(&app.flic, 1, 0) == 0) {
        // Past the last frame: wrap to the first.
        pwFlicSkip(&app.flic, -1);
        pwFlicPlayFrames(&app.flic, 1, 0);
    }
    pasteFrame();
    return {};
}

CommandResult FlicReset() {
    pwFlicSkip(&app.flic, -1);
    pwFlicPlayFrames(&app.flic, 1, 0);
    pasteFrame();
    return {};
}

CommandResult FlicInfo() {
    wsprintf(app.message, "%s\n%dx%d pixels\n%d frames", app.fileTitle, app.imageWidth,
             app.imageHeight, static_cast<int16_t>(app.frameCount));
    return Information("FLI/FLC");
}
