// SPDX-License-Identifier: MIT
// The FLI/FLC menu's commands.
#include "commands.h"

namespace {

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
constexpr uint16_t kEscapeScanCode = 1;

// Steps the program's flic as Frame does, wrapping at its end, until Escape is down.
// With flags 0 each frame waits the header's delay; PW_NO_DELAY goes as fast as it can.
void playUntilEscape(uint16_t flags) {
    bool rewound = false;
    for (;;) {
        if (pwFlicPlayFrames(&app.flic, 1, flags) == 0) {
            // A flic that gives no frame even from its start would never be shown again.
            if (rewound) return;
            pwFlicSkip(&app.flic, -1);
            app.framesDecoded = 0;
            rewound = true;
            continue;
        }
        rewound = false;
        ++app.framesDecoded;
        PasteImage();
        if (pwKeyDown(kEscapeScanCode)) return;
    }
}

}  // namespace

void CloseOpenFlic() {
    if (app.openFlic != HFILE_ERROR && app.flic.handle == app.openFlic) pwFlicClose(&app.flic);
    app.openFlic = HFILE_ERROR;
}

CommandResult FlicOpen() {
    if (ChooseOpenFile("FLI/FLC files (*.fli, *.flc)", "*.fli;*.flc") != 1) return NoFileChosen();
    return FlicOpenChosen();
}

CommandResult FlicOpenChosen() {
    if (pwFlicHeader(app.filePath, app.header) != PW_OK)
        return StopNamingFile(CommandStatus::NotTaken, kCaption, "%s is not an FLI or FLC file.");
    pwFlicSize(app.header, &app.imageWidth, &app.imageHeight);
    if (CommandResult sized = BufferForImage(kCaption); !sized.done()) return sized;
    replaceOpenFlic();
    app.framesDecoded = static_cast<uint16_t>(pwFlicPlayFrames(&app.flic, 1, 0));
    PasteImage();
    KeepOpenedPicture();
    app.colorCount = 256;
    app.frameCount = headerWord(6);
    enableFlicMenu();
    return {};
}

CommandResult FlicPlay() {
    if (app.view == View::Stretched) {
        pwFlicPlay(app.filePath, 0, PW_NO_DELAY);
    } else {
        // The kit's player pastes over the whole client area; the other views play the
        // program's flic from its start, pasting each frame where the view puts it.
        pwFlicSkip(&app.flic, -1);
        playUntilEscape(PW_NO_DELAY);
    }
    // The program's own flic goes back to its start; the window keeps the last frame.
    pwFlicSkip(&app.flic, -1);
    app.framesDecoded = 0;
    return {};
}

CommandResult FlicPlayAtItsSpeed() {
    playUntilEscape(0);
    return {};
}

CommandResult FlicFrame() {
    if (pwFlicPlayFrames(&app.flic, 1, 0) == 0) {
        // Past the last frame: wrap to the first.
        pwFlicSkip(&app.flic, -1);
        app.framesDecoded = 0;
        pwFlicPlayFrames(&app.flic, 1, 0);
    }
    ++app.framesDecoded;
    PasteImage();
    return {};
}

CommandResult FlicReset() {
    pwFlicSkip(&app.flic, -1);
    app.framesDecoded = static_cast<uint16_t>(pwFlicPlayFrames(&app.flic, 1, 0));
    PasteImage();
    return {};
}

CommandResult FlicInfo() {
    // The header's sizes and frame count are 16 bits unsigned.
    wsprintf(app.message, "%s\n%ux%u pixels\n%u frames", app.fileTitle, static_cast<unsigned>(static_cast<uint16_t>(app.imageWidth)),
             static_cast<unsigned>(static_cast<uint16_t>(app.imageHeight)), static_cast<unsigned>(static_cast<uint16_t>(app.frameCount)));
    return Information("FLI/FLC");
}
