// SPDX-License-Identifier: MIT
#include "outputs.h"

#include <cctype>

namespace {

// The kit's BMP and PCX writers take 16-bit signed coordinates.
bool withinReach(OutputFormat format, std::string& why) {
    if (PictureWithinWritersReach()) return true;
    why = "the picture is too large for ";
    // Puts the name in capitals for the message, as in BMP for bmp.
    for (const char* c = nameOf(format); *c; ++c) why += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    why += " with --fit or --colors, which write at most 32768 pixels a side";
    return false;
}

}  // namespace

// The size is tested before the format, so an oversized picture is refused for its size even as
// PNG. PNG and GIF leave the switch for the refusal below it.
bool writeOutput(ToolProgram& program, OutputFormat format, const std::string& path, int colors, std::string& why) {
    if (!withinReach(format, why)) return false;
    switch (format) {
        case OutputFormat::Bmp: return program.make(path, FileKind::Bmp, colors, why);
        // colors has no effect on PCX: 0 is passed whatever was asked.
        case OutputFormat::Pcx: return program.make(path, FileKind::Pcx, 0, why);
        case OutputFormat::Png:
        case OutputFormat::Gif: break;
    }
    why = "--fit and --colors write BMP or PCX";
    return false;
}
