// Replaces the program's buffer by one of the image's size.
#include "commands.h"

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

CommandResult BufferForImage(LPCSTR caption) {
    ResizeBuffer();
    // A handle is 0 up; the failures of pwBufferCreate are below 0.
    if (app.buffer >= 0) return {};
    return TooLargeToShow(caption);
}
