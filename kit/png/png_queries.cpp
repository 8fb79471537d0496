// SPDX-License-Identifier: MIT
// What a program asks of a PNG file before showing it.
#include <cstring>

#include "kit/core/opened_file.h"
#include "png_session.h"
#include "png_true_color.h"

namespace {

// The facts of the file at path: PW_OK, or the failures of pwPngSize.
int16_t readFileFacts(const char* path, PngFacts& facts) {
    notePngError("");
    OpenedFile file(path);
    if (!file.ok()) return PW_CANNOT_OPEN;
    ByteSource in = ByteSource::overFile(file.handle());
    PngReading reading(in);
    if (!reading.ok()) return PW_NOT_THIS_FORMAT;
    const int16_t read = guarded(reading.png(), PW_NOT_THIS_FORMAT, [&] {
        readPngFacts(reading, facts);
        return PW_OK;
    });
    return read;
}

}  // namespace

int16_t pwPngSize(const char* path, int16_t* width, int16_t* height) {
    PngFacts facts;
    const int16_t result = readFileFacts(path, facts);
    // Up to 65535 each way: the low 16 bits, for a caller to take as unsigned.
    const bool known = result == PW_OK;
    if (width) *width = known ? static_cast<int16_t>(facts.width) : -1;
    if (height) *height = known ? static_cast<int16_t>(facts.height) : -1;
    return result;
}

int16_t pwPngPalette(const char* path, ColorTriple* colors) {
    PngFacts facts;
    const int16_t result = readFileFacts(path, facts);
    if (result != PW_OK) return result;
    if (colors) std::memcpy(colors, facts.palette, facts.entries * sizeof(ColorTriple));
    return static_cast<int16_t>(facts.entries);
}

int32_t pwPngTrueColors(const char* path) {
    PngFacts facts;
    const int16_t result = readFileFacts(path, facts);
    return result == PW_OK ? pngTrueColors(facts) : result;
}
