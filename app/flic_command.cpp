// SPDX-License-Identifier: MIT
// The FLI/FLC menu's commands.
#include "deep_flic.h"
#include "playback.h"

namespace {

// The frames of the open flic: a deep-colour one's through the core's reader, an 8-bit
// one's through the kit's player.
int16_t playFrames(uint16_t count) {
    if (DeepFlicOpen()) return static_cast<int16_t>(PlayDeepFlicFrames(count));
    return pwFlicPlayFrames(&app.flic, count, PW_NO_DELAY);
}

void rewindFlic() {
    if (DeepFlicOpen()) RewindDeepFlic();
    else pwFlicSkip(&app.flic, -1);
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
constexpr uint16_t kEscapeScanCode = 1;

// Steps the program's flic as Frame does, wrapping at its end, until Escape is down,
// as fast as it can.
void playUntilEscape() {
    bool rewound = false;
    for (;;) {
        if (playFrames(1) == 0) {
            // A flic that gives no frame even from its start would never be shown again.
            if (rewound) return;
            rewindFlic();
            app.playback.frame = 0;
            rewound = true;
            continue;
        }
        rewound = false;
        ++app.playback.frame;
        PasteImage();
        if (pwKeyDown(kEscapeScanCode)) return;
    }
}

}  // namespace

void CloseOpenFlic() {
    StopPlayback(GetActiveWindow());
    if (app.openFlic != HFILE_ERROR && app.flic.handle == app.openFlic) pwFlicClose(&app.flic);
    app.openFlic = HFILE_ERROR;
    CloseDeepFlic();
}

CommandResult FlicOpen() {
    if (ChooseOpenFile("FLI/FLC files (*.fli, *.flc)", "*.fli;*.flc") != 1) return NoFileChosen();
    return FlicOpenChosen();
}

CommandResult FlicOpenChosen() {
    if (IsDeepFlicFile(app.filePath)) return DeepFlicOpenChosen();
    if (pwFlicHeader(app.filePath, app.header) != PW_OK)
        return StopNamingFile(CommandStatus::NotTaken, kCaption, "%s is not an FLI or FLC file.");
    pwFlicSize(app.header, &app.imageWidth, &app.imageHeight);
    if (CommandResult sized = BufferForImage(kCaption); !sized.done()) return sized;
    replaceOpenFlic();
    app.playback.frame = pwFlicPlayFrames(&app.flic, 1, PW_NO_DELAY) > 0 ? 1 : 0;
    PasteImage();
    KeepOpenedPicture();
    app.colorCount = 256;
    app.frameCount = headerWord(6);
    enableFlicMenu();
    ShowFlicTitle();
    return {};
}

CommandResult FlicPlay() {
    StopPlayback(GetActiveWindow());
    if (app.view == View::Stretched && !DeepFlicOpen()) {
        pwFlicPlay(app.filePath, 0, PW_NO_DELAY);
    } else {
        // The kit's player pastes over the whole client area; the other views play the
        // program's flic from its start, pasting each frame where the view puts it.
        rewindFlic();
        playUntilEscape();
    }
    // The program's own flic goes back to its start; the window keeps the last frame,
    // whose number the kit's player does not tell.
    rewindFlic();
    app.playback.frame = 0;
    return {};
}

// A step shows its frame at once: the header's delay is the player's business.
bool StepFlicForward() {
    if (playFrames(1) > 0) {
        ++app.playback.frame;
    } else {
        // Past the last frame: wrap to the first.
        rewindFlic();
        if (playFrames(1) == 0) return false;
        app.playback.frame = 1;
    }
    PasteImage();
    ShowFlicTitle();
    return true;
}

// Deltas build on the frames before, so a frame behind is decoded again from the start.
bool ShowFlicFrame(uint16_t frame) {
    rewindFlic();
    const int16_t decoded = playFrames(frame);
    if (decoded <= 0) return false;
    app.playback.frame = static_cast<uint16_t>(decoded);
    PasteImage();
    ShowFlicTitle();
    return true;
}

void StepFlicBack() {
    const uint16_t shown = app.playback.frame;
    if (shown > 1) {
        // From the frame that closes the loop (one past the count) back to the last.
        ShowFlicFrame(shown > app.frameCount && app.frameCount > 0 ? app.frameCount : shown - 1);
    } else {
        ShowLastFlicFrame();
    }
}

void ShowLastFlicFrame() { ShowFlicFrame(app.frameCount > 0 ? app.frameCount : 1); }

CommandResult FlicFrame() {
    StepFlicForward();
    return {};
}

CommandResult FlicReset() {
    ShowFlicFrame(1);
    return {};
}

CommandResult FlicInfo() {
    // The header's sizes and frame count are 16 bits unsigned.
    wsprintf(app.message, "%s\n%ux%u pixels\n%u frames", app.fileTitle, static_cast<unsigned>(static_cast<uint16_t>(app.imageWidth)),
             static_cast<unsigned>(static_cast<uint16_t>(app.imageHeight)), static_cast<unsigned>(static_cast<uint16_t>(app.frameCount)));
    if (DeepFlicOpen()) {
        const std::string facts = std::string(app.message) + "\n" + std::to_string(DeepFlicBits()) + " bits a pixel";
        wsprintf(app.message, "%s", facts.c_str());
    }
    return Information("FLI/FLC");
}
