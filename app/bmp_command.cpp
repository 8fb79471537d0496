// The BMP menu's commands: Open shows a file in the window, Make writes the current
// image, Info tells its title, size and colours.
#include "commands.h"

namespace {

constexpr LPCSTR kCaption = "BMP";

// The writer takes 2, 16 or 256 colours; a picture's own count (an 8-bit table of 252
// entries, a 4-bit one of 12) is raised to the smallest of them that holds it.
int16_t colorsToWrite(int16_t colorCount) {
    if (colorCount <= 0) return colorCount;
    if (colorCount <= 2) return 2;
    if (colorCount <= 16) return 16;
    if (colorCount <= 256) return 256;
    return colorCount;
}

}  // namespace

CommandResult BmpOpen() {
    if (ChooseOpenFile("BMP files (*.BMP)", "*.BMP") != 1) return NoFileChosen();
    return BmpOpenChosen();
}

CommandResult BmpOpenChosen() {
    if (pwBmpHeader(app.filePath, app.header) != PW_OK)
        return StopNamingFile(CommandStatus::NotTaken, kCaption, "%s is not a BMP file.");
    if (pwBmpSize(app.header, &app.imageWidth, &app.imageHeight) == PW_TOO_LARGE) return TooLargeToShow(kCaption);
    if (CommandResult sized = BufferForImage(kCaption); !sized.done()) return sized;
    int16_t shown = pwShowBmp(app.filePath, 0);
    PasteImage();
    app.colorCount = pwBmpPalette(app.filePath, app.imagePalette);
    EnablePictureMenu(kCmdBmpMake, kCmdBmpInfo, kCmdPcxMake, kCmdPcxInfo);
    if (shown != PW_OK)
        return StopNamingFile(CommandStatus::NotShown, kCaption,
                              "%s cannot be shown: only uncompressed BMP files of 1, 4 or 8 bits per "
                              "pixel are supported.");
    return {};
}

CommandResult BmpMake() {
    if (!PictureWithinWritersReach()) return TooLargeToWrite(kCaption);
    if (ChooseSaveFile("BMP") != 1) return NoFileChosen();
    if (pwMakeBmp(0, static_cast<int16_t>(app.imageWidth - 1), 0, static_cast<int16_t>(app.imageHeight - 1),
                  colorsToWrite(app.colorCount), app.filePath) != PW_OK)
        return StopNamingFile(CommandStatus::NotWritten, kCaption, "Cannot write %s.");
    return {};
}

CommandResult BmpInfo() { return PictureInfo(kCaption); }
