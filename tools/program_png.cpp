// SPDX-License-Identifier: MIT
// What the window's menus do not do for --fit: open a PNG, which they do not open, and
// fit a true-colour picture dithered.
#include <string>

#include "tool_program.h"

namespace {

// Opens a PNG in the program's buffer and decodes BMP and PCX pictures again, dithering
// true-colour ones when asked. openPng works through the global app: the size comes first, then
// the buffer, the colours and the pixels. A fault before the pixels gives Refused, one while
// showing them NotShown.
constexpr LPCSTR kPngCaption = "PNG";

std::string pngReason(const char* lead) {
    const std::string reason = pwPngError();
    return reason.empty() ? lead : std::string(lead) + ": " + reason;
}

}  // namespace

ToolProgram::Opened ToolProgram::openPng(std::string& why) {
    const int16_t sized = pwPngSize(app.filePath, &app.imageWidth, &app.imageHeight);
    if (sized != PW_OK) {
        why = pngReason("cannot be read as PNG");
        return Opened::Refused;
    }
    if (CommandResult buffer = BufferForImage(kPngCaption); !buffer.done()) {
        why = "too large to show";
        return Opened::Refused;
    }
    app.colorCount = pwPngPalette(app.filePath, app.imagePalette);
    // A positive true-colour count replaces the palette's count.
    if (const int32_t trueColors = pwPngTrueColors(app.filePath); trueColors > 0) app.colorCount = trueColors;
    uint16_t flags = 0;
    if (dither_ && trueColor()) flags |= PW_DITHER;
    const int16_t shown = pwShowPng(app.filePath, flags);
    if (shown == PW_OK) {
        KeepOpenedPicture();
        return Opened::Shown;
    }
    why = pngReason("cannot be shown");
    return Opened::NotShown;
}

void ToolProgram::decodePicture(uint16_t flags) {
    if (dither_ && trueColor()) flags |= PW_DITHER;
    if (kind_ == FileKind::Bmp) {
        pwShowBmp(app.filePath, flags);
    } else if (kind_ == FileKind::Pcx) {
        // PW_AT_CURSOR places the picture at the cursor, so the cursor goes to the origin first.
        pwMoveTo(0, 0);
        pwShowPcx(app.filePath, flags | PW_AT_CURSOR);
    }
}
