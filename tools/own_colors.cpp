// SPDX-License-Identifier: MIT
// The tool's exact half: after the program's Open, the file decoded again with its own
// values, so that the files written keep them and the file's whole colour table; and PNG
// input, which the window's menus do not open.
#include <string>

#include "tool_program.h"

namespace {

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
    if (const int32_t trueColors = pwPngTrueColors(app.filePath); trueColors > 0) app.colorCount = trueColors;
    uint16_t flags = fit_ ? 0 : PW_NO_REDUCTION;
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
        pwMoveTo(0, 0);
        pwShowPcx(app.filePath, flags | PW_AT_CURSOR);
    }
}

void ToolProgram::decodeOwnValues() {
    switch (kind_) {
        case FileKind::Bmp:
        case FileKind::Pcx: decodePicture(PW_NO_REDUCTION); break;
        case FileKind::Flic:
            // From the first frame again; frames without a palette chunk keep the
            // translation in force, so it starts as the identity.
            frameFlags_ = PW_NO_REDUCTION | PW_NO_DELAY;
            pwFlicSkip(&app.flic, -1);
            reduceFlicPalette(PW_NO_REDUCTION);  // makes flicRemap the identity
            pwFlicPlayFrames(&app.flic, 1, frameFlags_);
            break;
        default: break;
    }
}

bool ToolProgram::ownColors(PwColorTable& table) const {
    if (fit_) return false;
    return (kind_ == FileKind::Flic ? pwFlicColors(&table) : pwShownColors(&table)) == PW_OK;
}
