// Replaces the program's buffer by one of the image's size.
#include "app_state.h"

void ResizeBuffer() {
    pwBufferClose();
    pwBufferFree(app.buffer);
    app.buffer = pwBufferCreate(static_cast<uint16_t>(app.imageWidth),
                                static_cast<uint16_t>(app.imageHeight));
    pwBufferOpen(app.buffer);
    pwBufferColors();
}

bool BufferTooLarge(LPCSTR caption) {
    if (app.buffer >= 0) return false;
    wsprintf(app.message, "%s is too large to show.", app.dialogTitle);
    MessageBox(GetActiveWindow(), app.message, caption, MB_OK | MB_ICONSTOP);
    return true;
}
