// The PCX menu's commands: Open, Make and Info.
#include <cstring>

#include "app_state.h"

namespace {

constexpr const char* kCaption = "PCX";

// A stop message naming the file that the last dialog chose.
void stopMessage(const char* format) {
    wsprintf(app.message, format, app.dialogTitle);
    MessageBox(GetActiveWindow(), app.message, kCaption, MB_OK | MB_ICONSTOP);
}

void openPcx() {
    if (ChooseOpenFile("PCX files (*.PCX)", "*.PCX") == -1) return;
    PcxHeader header;
    const int16_t checked = pwPcxHeader(app.filePath, &header);
    std::memcpy(app.header, &header, sizeof app.header);
    if (checked < 0) {
        stopMessage("%s is not a PCX file.");
        return;
    }
    int16_t minx, maxx, miny, maxy;
    pwPcxExtents(&header, &minx, &maxx, &miny, &maxy);
    app.imageWidth = static_cast<int16_t>(maxx - minx + 1);
    app.imageHeight = static_cast<int16_t>(maxy - miny + 1);
    ResizeBuffer();
    if (BufferTooLarge(kCaption)) return;
    // The picture goes to the buffer's corner, whatever corner its header names.
    pwMoveTo(0, 0);
    if (pwShowPcx(app.filePath, PW_AT_CURSOR) != 0) stopMessage("%s cannot be shown.");
    pwPaste(0, static_cast<int16_t>(app.imageWidth - 1), 0, static_cast<int16_t>(app.imageHeight - 1), 0,
            static_cast<int16_t>(app.clientWidth - 1), 0, static_cast<int16_t>(app.clientHeight - 1));
    app.colorCount = pwPcxPalette(app.filePath, app.imagePalette);
    EnablePictureMenu(kCmdPcxMake, kCmdPcxInfo, kCmdBmpMake, kCmdBmpInfo);
}

void makePcx() {
    if (ChooseSaveFile("PCX") != 1) return;
    // Always 256 colours: the kit's whole palette goes with the picture.
    if (pwMakePcx(0, static_cast<int16_t>(app.imageWidth - 1), 0, static_cast<int16_t>(app.imageHeight - 1),
                  app.filePath) != 0)
        stopMessage("Cannot write %s.");
}

}  // namespace

void PcxCommand(UINT command) {
    switch (command) {
        case kCmdPcxOpen: openPcx(); break;
        case kCmdPcxMake: makePcx(); break;
        case kCmdPcxInfo: ShowPictureInfo(kCaption); break;
        default: break;
    }
}
