// SPDX-License-Identifier: MIT
// What a program asks of a PNG file before showing it, from the core's reading of its
// header.
#include "kit/core/opened_file.h"
#include "png_session.h"
#include "png_true_color.h"

namespace {

// What the file at path holds before its pixels: PW_OK, or the failures of pwPngSize.
// plte (256 entries, may be null) gets the PLTE's colours and entries their count.
int16_t readFileHeader(const char* path, pwcore::PngHeader& header, ColorTriple* plte = nullptr,
                       uint16_t* entries = nullptr) {
    notePngError("");
    OpenedFile file(path);
    if (!file.ok()) return PW_CANNOT_OPEN;
    ByteSource in = ByteSource::overFile(file.handle());
    pwcore::PngReading reading;
    if (!openPngReading(reading, in) || !readKitPngHeader(reading, header)) return PW_NOT_THIS_FORMAT;
    if (!entries) return PW_OK;
    pw_color colors[256];
    *entries = static_cast<uint16_t>(pwcore::readPngPlte(reading, colors));
    if (plte)
        for (uint16_t i = 0; i < *entries; ++i) plte[i] = {colors[i].red, colors[i].green, colors[i].blue};
    return PW_OK;
}

}  // namespace

int16_t pwPngSize(const char* path, int16_t* width, int16_t* height) {
    pwcore::PngHeader header;
    const int16_t result = readFileHeader(path, header);
    // Up to 65535 each way: the low 16 bits, for a caller to take as unsigned.
    const bool known = result == PW_OK;
    if (width) *width = known ? static_cast<int16_t>(header.width) : -1;
    if (height) *height = known ? static_cast<int16_t>(header.height) : -1;
    return result;
}

int16_t pwPngPalette(const char* path, ColorTriple* colors) {
    pwcore::PngHeader header;
    uint16_t entries = 0;
    const int16_t result = readFileHeader(path, header, colors, &entries);
    if (result != PW_OK) return result;
    return static_cast<int16_t>(entries);
}

int32_t pwPngTrueColors(const char* path) {
    pwcore::PngHeader header;
    const int16_t result = readFileHeader(path, header);
    return result == PW_OK ? pngTrueColors(header) : result;
}
