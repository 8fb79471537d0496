// The BMP menu's commands: Open shows a file in the window, Make writes the current
// image, Info tells its title, size and colours.
#include "app_state.h"

namespace {

constexpr LPCSTR kCaption = "BMP";

void tell(UINT icon) { MessageBox(GetActiveWindow(), app.message, kCaption, MB_OK | icon); }

void openBmp() {
    if (ChooseOpenFile("BMP files (*.BMP)", "*.BMP") != 1) return;
    if (pwBmpHeader(app.filePath, app.header) < 0) {
        wsprintf(app.message, "%s is not a BMP file.", app.dialogTitle);
        tell(MB_ICONSTOP);
        return;
    }
    pwBmpSize(app.header, &app.imageWidth, &app.imageHeight);
    ResizeBuffer();
    if (BufferTooLarge(kCaption)) return;
    int16_t shown = pwShowBmp(app.filePath, 0);
    pwPaste(0, static_cast<int16_t>(app.imageWidth - 1), 0, static_cast<int16_t>(app.imageHeight - 1), 0,
            static_cast<int16_t>(app.clientWidth - 1), 0, static_cast<int16_t>(app.clientHeight - 1));
    app.colorCount = pwBmpPalette(app.filePath, app.imagePalette);
    EnablePictureMenu(kCmdBmpMake, kCmdBmpInfo, kCmdPcxMake, kCmdPcxInfo);
    if (shown != 0) {
        wsprintf(app.message,
                 "%s cannot be shown: only uncompressed BMP files of 1, 4 or 8 bits per pixel are "
                 "supported.",
                 app.dialogTitle);
        tell(MB_ICONSTOP);
    }
}

// The writer takes 2, 16 or 256 colours; a picture's own count (an 8-bit table of 252
// entries, a 4-bit one of 12) is raised to the smallest of them that holds it.
int16_t colorsToWrite(int16_t colorCount) {
    if (colorCount <= 0) return colorCount;
    if (colorCount <= 2) return 2;
    if (colorCount <= 16) return 16;
    if (colorCount <= 256) return 256;
    return colorCount;
}

void makeBmp() {
    if (ChooseSaveFile("BMP") != 1) return;
    if (pwMakeBmp(0, static_cast<int16_t>(app.imageWidth - 1), 0, static_cast<int16_t>(app.imageHeight - 1),
                  colorsToWrite(app.colorCount), app.filePath) != 0) {
        wsprintf(app.message, "Cannot write %s.", app.dialogTitle);
        tell(MB_ICONSTOP);
    }
}

}  // namespace

void BmpCommand(UINT command) {
    switch (command) {
        case kCmdBmpOpen: openBmp(); break;
        case kCmdBmpMake: makeBmp(); break;
        case kCmdBmpInfo: ShowPictureInfo(kCaption); break;
        default: break;
    }
}
