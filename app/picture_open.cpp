// SPDX-License-Identifier: MIT
// PNG and GIF pictures shown through the kit's displays, as the BMP menu's Open.
#include <fstream>

#include "pixelwren/common.h"

#include "picture_formats.h"

namespace {

LPCSTR shownCaption = "BMP";

// The format the file's first bytes tell, as the core's reader tells it.
pw_format formatOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    return pw_format_detect(head, static_cast<size_t>(in.gcount()), PW_DETECT_READER);
}

bool isPngFile(const std::string& path) { return formatOfFile(path) == PW_FORMAT_PNG; }

// The picture in the buffer as its own table's indices becomes the window's: its colours
// fitted into the palette's free entries, as the other displays fit an 8-bit picture.
void fitIntoPalette(const PwColorTable& table) {
    ColorTriple colors[256] = {};
    std::copy(table.colors, table.colors + std::min<uint16_t>(table.count, 256), colors);
    pwReduceColors(10, 236, colors);
    pwSetColors(10, 236, colors + 10);
}

void takeShownStill(LPCSTR caption) {
    PasteImage();
    KeepOpenedPicture();
    shownCaption = caption;
    EnablePictureMenu(kCmdBmpMake, kCmdBmpInfo, kCmdPcxMake, kCmdPcxInfo);
}

// Draws the GIF's first frame into the new buffer: PW_OK or the reader's failure.
int16_t drawFirstFrame(PwGifReader* gif, PwColorTable& table) {
    const int16_t drawn = pwGifNextFrame(gif, &table);
    if (drawn == PW_OK) fitIntoPalette(table);
    return drawn;
}

}  // namespace

bool IsGifFile(const std::string& path) { return formatOfFile(path) == PW_FORMAT_GIF; }

LPCSTR ShownStillCaption() { return shownCaption; }
void SetShownStillCaption(LPCSTR caption) { shownCaption = caption; }

CommandResult PictureOpenChosen() {
    if (isPngFile(app.filePath)) return PngOpenChosen();
    if (IsGifFile(app.filePath)) return GifOpenChosen();
    return BmpOpenChosen();
}

CommandResult PngOpenChosen() {
    constexpr LPCSTR kCaption = "PNG";
    int16_t width, height;
    if (pwPngSize(app.filePath, &width, &height) != PW_OK)
        return StopNamingFile(CommandStatus::NotTaken, kCaption, "%s is not a PNG file.");
    app.imageWidth = width;
    app.imageHeight = height;
    if (pwPngTrueColors(app.filePath) > 0 && !FullColorFits()) return GiveBackPicture(TooLargeForFullColor(kCaption));
    if (CommandResult sized = BufferForImage(kCaption); !sized.done()) return sized;
    if (pwShowPng(app.filePath, 0) != PW_OK)
        return GiveBackPicture(StopNamingFile(CommandStatus::NotShown, kCaption, "%s cannot be shown."));
    takeShownStill(kCaption);
    app.colorCount = pwPngPalette(app.filePath, app.imagePalette);
    // As for BMP: a true-colour file is told by the colours its pixels can hold.
    if (const int32_t trueColors = pwPngTrueColors(app.filePath); trueColors > 0) app.colorCount = trueColors;
    return {};
}

CommandResult GifOpenChosen() {
    constexpr LPCSTR kCaption = "GIF";
    PwGifReader* gif = nullptr;
    if (pwGifOpen(app.filePath, &gif) != PW_OK)
        return StopNamingFile(CommandStatus::NotTaken, kCaption, "%s is not a GIF file.");
    app.imageWidth = static_cast<int16_t>(pwGifWidth(gif));
    app.imageHeight = static_cast<int16_t>(pwGifHeight(gif));
    CommandResult sized = BufferForImage(kCaption);
    PwColorTable table{};
    const int16_t drawn = sized.done() ? drawFirstFrame(gif, table) : int16_t{PW_OK};
    pwGifClose(gif);
    if (!sized.done()) return sized;
    if (drawn != PW_OK)
        return GiveBackPicture(StopNamingFile(CommandStatus::NotShown, kCaption,
                                              drawn == PW_GIF_TOO_MANY_COLORS
                                                  ? "%s cannot be shown: its first frame has more than 256 colors."
                                                  : "%s cannot be shown."));
    takeShownStill(kCaption);
    app.colorCount = table.count;
    for (uint16_t i = 0; i < 256; ++i) app.imagePalette[i] = table.colors[i];
    return {};
}
