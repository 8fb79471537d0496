// SPDX-License-Identifier: MIT
// The PCX menu's commands: Open, Make and Info.
#include <cstring>

#include "commands.h"
#include "picture_formats.h"

namespace {

constexpr LPCSTR kCaption = "PCX";

}  // namespace

CommandResult PcxOpen() {
    if (ChooseOpenFile("PCX files (*.pcx)", "*.pcx") != 1) return NoFileChosen();
    return PcxOpenChosen();
}

CommandResult PcxOpenChosen() {
    PcxHeader header;
    const int16_t checked = pwPcxHeader(app.filePath, &header);
    std::memcpy(app.header, &header, sizeof app.header);
    if (checked != PW_OK) return StopNamingFile(CommandStatus::NotTaken, kCaption, "%s is not a PCX file.");
    if (!PcxWindowPlaced(header) && PcxWindowHoldsPixels(header)) return GiveBackPicture(PcxWindowTooLarge(kCaption));
    int16_t minx, maxx, miny, maxy;
    pwPcxExtents(&header, &minx, &maxx, &miny, &maxy);
    app.imageWidth = static_cast<int16_t>(maxx - minx + 1);
    app.imageHeight = static_cast<int16_t>(maxy - miny + 1);
    if (pwPcxTrueColors(&header) > 0 && !FullColorFits()) return GiveBackPicture(TooLargeForFullColor(kCaption));
    if (CommandResult sized = BufferForImage(kCaption); !sized.done()) return sized;
    // The picture goes to the buffer's corner, whatever corner its header names.
    pwMoveTo(0, 0);
    if (pwShowPcx(app.filePath, PW_AT_CURSOR) != PW_OK)
        return GiveBackPicture(StopNamingFile(CommandStatus::NotShown, kCaption, "%s cannot be shown."));
    PasteImage();
    KeepOpenedPicture();
    app.colorCount = pwPcxPalette(app.filePath, app.imagePalette);
    // As for BMP: a true-colour file is told by the colours its pixels can hold.
    if (const int32_t trueColors = pwPcxTrueColors(&header); trueColors > 0) app.colorCount = trueColors;
    EnablePictureMenu(kCmdPcxMake, kCmdPcxInfo, kCmdBmpMake, kCmdBmpInfo);
    return {};
}

CommandResult PcxMake() { return MakeByName(PictureFormat::Pcx); }

CommandResult PcxInfo() { return PictureInfo(kCaption); }
