// SPDX-License-Identifier: MIT
// The BMP menu's commands: Open shows a file in the window, Make writes the current
// image, Info tells its title, size and colours.
#include "bmp/bmp_header.h"
#include "commands.h"
#include "picture_formats.h"

namespace {

constexpr LPCSTR kCaption = "BMP";

}  // namespace

CommandResult BmpOpen() {
    if (ChooseOpenFile("BMP, PNG and GIF files (*.bmp, *.png, *.gif)", "*.bmp;*.png;*.gif") != 1)
        return NoFileChosen();
    return PictureOpenChosen();
}

CommandResult BmpOpenChosen() {
    if (pwBmpHeader(app.filePath, app.header) != PW_OK)
        return StopNamingFile(CommandStatus::NotTaken, kCaption, "%s is not a BMP file.");
    if (pwBmpSize(app.header, &app.imageWidth, &app.imageHeight) == PW_TOO_LARGE)
        return GiveBackPicture(TooLargeToShow(kCaption));
    // A top-down file gives its height negated; the picture is as tall either way.
    app.imageHeight = pwcore::bmpRowsOfShortHeight(app.imageHeight);
    if (pwBmpTrueColors(app.filePath) > 0 && !FullColorFits()) return GiveBackPicture(TooLargeForFullColor(kCaption));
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
    SetShownStillCaption(kCaption);
    return {};
}

CommandResult BmpMake() { return MakeByName(PictureFormat::Bmp); }

CommandResult BmpInfo() { return PictureInfo(ShownStillCaption()); }
