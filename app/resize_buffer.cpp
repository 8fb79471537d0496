// SPDX-License-Identifier: MIT
// The program's buffer: replaced by one of the image's size, or, for an Open, made
// beside the one shown, which goes only once the new picture is shown.
#include <cstring>

#include "playback.h"

namespace {

// What an Open changes before it knows that its picture can be shown, as it stood
// before the Open's dialog chose the file.
struct PictureBeforeOpen {
    char filePath[sizeof AppState::filePath];
    char fileTitle[sizeof AppState::fileTitle];
    uint8_t header[sizeof AppState::header];
    ColorTriple imagePalette[256];
    decltype(AppState::colorCount) colorCount;
    decltype(AppState::imageWidth) imageWidth;
    decltype(AppState::imageHeight) imageHeight;
    decltype(AppState::buffer) buffer = -1;
};

PictureBeforeOpen before;

// The picture's own fields, from the program to the record or back.
template <typename To, typename From>
void copyPicture(To& to, const From& from) {
    std::memcpy(to.filePath, from.filePath, sizeof to.filePath);
    std::memcpy(to.fileTitle, from.fileTitle, sizeof to.fileTitle);
    std::memcpy(to.header, from.header, sizeof to.header);
    std::memcpy(to.imagePalette, from.imagePalette, sizeof to.imagePalette);
    to.colorCount = from.colorCount;
    to.imageWidth = from.imageWidth;
    to.imageHeight = from.imageHeight;
}

}  // namespace

void ResizeBuffer() {
    pwBufferClose();
    pwBufferFree(app.buffer);
    app.buffer = pwBufferCreate(static_cast<uint16_t>(app.imageWidth),
                                static_cast<uint16_t>(app.imageHeight));
    pwBufferOpen(app.buffer);
    pwBufferColors();
}

CommandResult TooLargeToShow(LPCSTR caption) {
    return StopNamingFile(CommandStatus::NotTaken, caption, "%s is too large to show.");
}

void RememberPictureBeforeOpen() {
    copyPicture(before, app);
    before.buffer = app.buffer;
}

CommandResult BufferForImage(LPCSTR caption) {
    const int16_t fresh =
        pwBufferCreate(static_cast<uint16_t>(app.imageWidth), static_cast<uint16_t>(app.imageHeight));
    // A handle is 0 up; the failures of pwBufferCreate are below 0.
    if (fresh < 0) return GiveBackPicture(TooLargeToShow(caption));
    pwBufferClose();
    pwBufferOpen(fresh);
    pwBufferColors();
    app.buffer = fresh;
    return {};
}

void KeepOpenedPicture() {
    if (before.buffer != app.buffer) pwBufferFree(before.buffer);
    before.buffer = app.buffer;
    ShowPictureTitle();
}

CommandResult GiveBackPicture(CommandResult refusal) {
    if (before.buffer != app.buffer) {
        pwBufferClose();
        pwBufferFree(app.buffer);
        app.buffer = before.buffer;
        pwBufferOpen(app.buffer);
    }
    copyPicture(app, before);
    return refusal;
}
