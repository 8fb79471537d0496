// SPDX-License-Identifier: MIT
// The window's title: the program's name after the file's, and the flic's frame.
#include "playback.h"

namespace {

constexpr char kProgramName[] = "Image File Demo";

void setTitle(const char* text) {
    if (HWND window = GetActiveWindow()) SetWindowText(window, text);
}

}  // namespace

void ShowPictureTitle() {
    if (!app.fileTitle[0]) {
        setTitle(kProgramName);
        return;
    }
    char title[kTitleSize + 64];
    wsprintf(title, "%s - %s", app.fileTitle, kProgramName);
    setTitle(title);
}

void ShowFlicTitle() {
    const unsigned count = app.frameCount;
    // The frame past the count closes the loop: it shows the first frame again.
    unsigned frame = app.playback.frame;
    if (count > 0 && frame > count) frame = 1;
    char title[kTitleSize + 64];
    if (frame == 0)
        wsprintf(title, "%s - %u frames - %s", app.fileTitle, count, kProgramName);
    else
        wsprintf(title, "%s - frame %u of %u - %s", app.fileTitle, frame, count, kProgramName);
    setTitle(title);
}
