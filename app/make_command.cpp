// SPDX-License-Identifier: MIT
// Make by the typed name: BMP, PCX, PNG or GIF as the name's extension says, the menu's
// format for a name without one, and never one format under another's extension.
#include <cctype>

#include "picture_formats.h"

namespace {

struct FormatEntry {
    PictureFormat format;
    const char* extension;  // lower case, as the proposed name and the dialog add it
    LPCSTR caption;
};

constexpr FormatEntry kFormats[] = {
    {PictureFormat::Bmp, "bmp", "BMP"}, {PictureFormat::Pcx, "pcx", "PCX"}, {PictureFormat::Png, "png", "PNG"},
    {PictureFormat::Gif, "gif", "GIF"}, {PictureFormat::Flic, "fli", "FLI/FLC"}, {PictureFormat::Flic, "flc", "FLI/FLC"},
};

const FormatEntry& entryOf(PictureFormat format) {
    for (const FormatEntry& entry : kFormats)
        if (entry.format == format) return entry;
    return kFormats[0];
}

// The writer takes 2, 16 or 256 colours; a picture's own count (an 8-bit table of 252
// entries, a 4-bit one of 12) is raised to the smallest of them that holds it. A
// true-colour picture was fitted into the palette, and is written with all of it.
int16_t colorsToWrite(int32_t colorCount) {
    if (colorCount <= 0) return static_cast<int16_t>(colorCount);
    if (colorCount <= 2) return 2;
    if (colorCount <= 16) return 16;
    return 256;
}

// The window's whole palette, which the buffer's values index: the file shows what the
// window shows.
PwColorTable windowColors() {
    PwColorTable table{};
    table.first = 0;
    table.count = 256;
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = pwState.logPalette.palPalEntry[i];
        table.colors[i] = {e.peRed, e.peGreen, e.peBlue};
    }
    return table;
}

int16_t writeGif(const PwColorTable& table) {
    PwGifWriter* gif = nullptr;
    int16_t result = pwGifBegin(app.filePath, static_cast<uint16_t>(app.imageWidth),
                                static_cast<uint16_t>(app.imageHeight), &gif);
    if (result != PW_OK) return result;
    const bool framed = pwGifFrame(gif, &table, 0) == PW_OK;
    return pwGifEnd(gif, framed);
}

int16_t writeAs(PictureFormat format) {
    const auto right = static_cast<int16_t>(app.imageWidth - 1), bottom = static_cast<int16_t>(app.imageHeight - 1);
    switch (format) {
        case PictureFormat::Bmp: return pwMakeBmp(0, right, 0, bottom, colorsToWrite(app.colorCount), app.filePath);
        // Always 256 colours: the kit's whole palette goes with the picture.
        case PictureFormat::Pcx: return pwMakePcx(0, right, 0, bottom, app.filePath);
        case PictureFormat::Png: {
            const PwColorTable table = windowColors();
            return pwMakePng(0, right, 0, bottom, &table, app.filePath);
        }
        case PictureFormat::Gif: return writeGif(windowColors());
        default: return PW_MAKE_FAILED;
    }
}

}  // namespace

PictureFormat FormatOfName(const std::string& name) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return PictureFormat::None;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const FormatEntry& entry : kFormats)
        if (extension == entry.extension) return entry.format;
    return PictureFormat::None;
}

CommandResult MakeByName(PictureFormat menuFormat) {
    const FormatEntry& menu = entryOf(menuFormat);
    if (!PictureWithinWritersReach()) return TooLargeToWrite(menu.caption);
    if (ChooseSaveFile(menu.extension) != 1) return NoFileChosen();
    PictureFormat format = FormatOfName(app.dialogTitle);
    if (format == PictureFormat::Flic)
        return StopNamingFile(CommandStatus::NotWritten, menu.caption,
                              "%s names a flic: Make writes a BMP, PCX, PNG or GIF file.");
    if (format == PictureFormat::None) format = menuFormat;
    if (writeAs(format) != PW_OK)
        return StopNamingFile(CommandStatus::NotWritten, entryOf(format).caption, "Cannot write %s.");
    return {};
}
