// SPDX-License-Identifier: MIT
// The BMP menu's commands: Open shows a file in the window, Make writes the current
// image, Info tells its title, size and colours.
#include "commands.h"

namespace {

constexpr LPCSTR kCaption = "BMP";

// The writer takes 2, 16 or 256 colours; a picture's own count (an 8-bit table of 252
// entries, a 4-bit one of 12) is raised to the smallest of them that holds it. A
// true-colour picture was fitted into the palette, and is written with all of it.
int16_t colorsToWrite(int32_t colorCount) {
    if (colorCount <= 0) return static_cast<int16_t>(colorCount);
    if (colorCount <= 2) return 2;
    if (colorCount <= 16) return 16;
    return 256;
}

}  // namespace

CommandResult BmpOpen() {
    if (ChooseOpenFile("BMP files (*.BMP)", "*.BMP") != 1) return NoFileChosen();
    return BmpOpenChosen();
}

CommandResult BmpOpenChosen() {
    if (pwBmpHeader(app.filePath, app.header) != PW_OK)
        return StopNamingFile(CommandStatus::NotTaken, kCaption, "%s is not a BMP file.");
    if (pwBmpSize(app.header, &app.imageWidth, &app.imageHeight) == PW_TOO_LARGE)
        return GiveBackPicture(TooLargeToShow(kCaption));
    // A top-down file gives its height negated; the picture is as tall either way.
    if (app.imageHeight < 0 && app.imageHeight != INT16_MIN) app.imageHeight = static_cast<int16_t>(-app.imageHeight);
    if (CommandResult sized = BufferForImage(kCaption); !sized.done()) return sized;
    if (pwShowBmp(app.filePath, 0) != PW_OK)
        return GiveBackPicture(StopNamingFile(CommandStatus::NotShown, kCaption,
                                              "%s cannot be shown: this kind of BMP file is not supported."));
    PasteImage();
    KeepOpenedPicture();
    app.colorCount = pwBmpPalette(app.filePath, app.imagePalette);
    // Info tells a true-colour file by the colours its pixels can hold, as paint programs
    // do ("16777216 colors"), not by a colour table it may carry besides.
    if (const int32_t trueColors = pwBmpTrueColors(app.filePath); trueColors > 0) app.colorCount = trueColors;
    EnablePictureMenu(kCmdBmpMake, kCmdBmpInfo, kCmdPcxMake, kCmdPcxInfo);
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
