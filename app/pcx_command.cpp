// The PCX menu's commands: Open, Make and Info.
#include <cstring>

#include "commands.h"

namespace {

constexpr LPCSTR kCaption = "PCX";

}  // namespace

CommandResult PcxOpen() {
    if (ChooseOpenFile("PCX files (*.PCX)", "*.PCX") != 1) return NoFileChosen();
    return PcxOpenChosen();
}

CommandResult PcxOpenChosen() {
    PcxHeader header;
    const int16_t checked = pwPcxHeader(app.filePath, &header);
    std::memcpy(app.header, &header, sizeof app.header);
    if (checked != PW_OK) return StopNamingFile(CommandStatus::NotTaken, kCaption, "%s is not a PCX file.");
    int16_t minx, maxx, miny, maxy;
    pwPcxExtents(&header, &minx, &maxx, &miny, &maxy);
    app.imageWidth = static_cast<int16_t>(maxx - minx + 1);
    app.imageHeight = static_cast<int16_t>(maxy - miny + 1);
    if (CommandResult sized = BufferForImage(kCaption); !sized.done()) return sized;
    // The picture goes to the buffer's corner, whatever corner its header names.
    pwMoveTo(0, 0);
    const int16_t shown = pwShowPcx(app.filePath, PW_AT_CURSOR);
    PasteImage();
    app.colorCount = pwPcxPalette(app.filePath, app.imagePalette);
    EnablePictureMenu(kCmdPcxMake, kCmdPcxInfo, kCmdBmpMake, kCmdBmpInfo);
    if (shown != PW_OK) return StopNamingFile(CommandStatus::NotShown, kCaption, "%s cannot be shown.");
    return {};
}

CommandResult PcxMake() {
    if (!PictureWithinWritersReach()) return TooLargeToWrite(kCaption);
    if (ChooseSaveFile("PCX") != 1) return NoFileChosen();
    // Always 256 colours: the kit's whole palette goes with the picture.
    if (pwMakePcx(0, static_cast<int16_t>(app.imageWidth - 1), 0, static_cast<int16_t>(app.imageHeight - 1),
                  app.filePath) != PW_OK)
        return StopNamingFile(CommandStatus::NotWritten, kCaption, "Cannot write %s.");
    return {};
}

CommandResult PcxInfo() { return PictureInfo(kCaption); }
