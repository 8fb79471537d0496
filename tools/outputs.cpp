// SPDX-License-Identifier: MIT
#include "outputs.h"

#include <cctype>
#include <cstring>

#include "platform/test_hooks.h"

namespace {

// The region the program shows, as the kit's writers take it.
struct Region {
    int16_t right = static_cast<int16_t>(app.imageWidth - 1);
    int16_t bottom = static_cast<int16_t>(app.imageHeight - 1);
};

using ExactWriter = int16_t (*)(int16_t, int16_t, int16_t, int16_t, const PwColorTable*, const char*);

bool ownColors(const ToolProgram& program, PwColorTable& table, std::string& why) {
    if (program.ownColors(table)) return true;
    why = "cannot be written: its own colours are not known";
    return false;
}

// The picture with its own values and whole table.
bool writeExact(const ToolProgram& program, ExactWriter writer, const std::string& path, std::string& why) {
    PwColorTable table;
    if (!ownColors(program, table, why)) return false;
    const Region r;
    platform::clearFileError();
    return ToolProgram::wrote(writer(0, r.right, 0, r.bottom, &table, path.c_str()), path, why);
}

bool writeBmp(ToolProgram& program, const std::string& path, int colors, std::string& why) {
    if (!program.fits()) return writeExact(program, pwMakeBmpExact, path, why);
    return program.make(path, FileKind::Bmp, colors, why);
}

bool writePcx(ToolProgram& program, const std::string& path, std::string& why) {
    if (!program.fits()) return writeExact(program, pwMakePcxExact, path, why);
    return program.make(path, FileKind::Pcx, 0, why);
}

bool writePng(ToolProgram& program, const std::string& path, std::string& why) {
    return writeExact(program, pwMakePng, path, why);
}

// A picture as a GIF of one frame.
bool writeGifPicture(const ToolProgram& program, const std::string& path, std::string& why) {
    PwColorTable table;
    if (!ownColors(program, table, why)) return false;
    platform::clearFileError();
    PwGifWriter* gif = nullptr;
    int16_t result = pwGifBegin(path.c_str(), static_cast<uint16_t>(app.imageWidth),
                                static_cast<uint16_t>(app.imageHeight), &gif);
    if (result == PW_OK) {
        const bool framed = pwGifFrame(gif, &table, 0) == PW_OK;
        result = pwGifEnd(gif, framed);
    }
    return ToolProgram::wrote(result, path, why);
}

void tellProgress(void* user, uint16_t frame, uint16_t) { static_cast<Progress*>(user)->at(frame); }

bool writeGif(ToolProgram& program, const std::string& path, std::string& why, const WriteChoices& how) {
    if (!program.isFlic() || !how.animate) return writeGifPicture(program, path, why);
    Progress* progress = how.progress;
    platform::clearFileError();
    const int16_t result =
        pwFlicToGif(program.path(), path.c_str(), progress ? tellProgress : nullptr, progress);
    if (progress) progress->end();
    return ToolProgram::wrote(result, path, why);
}

}  // namespace

namespace {

// The kit's BMP, PCX and PNG writers take 16-bit signed coordinates; GIF's are unsigned.
bool withinReach(OutputFormat format, std::string& why) {
    if (format == OutputFormat::Gif || PictureWithinWritersReach()) return true;
    why = "the picture is too large for ";
    for (const char* c = nameOf(format); *c; ++c) why += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return false;
}

}  // namespace

bool writeOutput(ToolProgram& program, OutputFormat format, const std::string& path, const WriteChoices& how,
                 std::string& why) {
    if (!withinReach(format, why)) return false;
    switch (format) {
        case OutputFormat::Bmp: return writeBmp(program, path, how.colors, why);
        case OutputFormat::Pcx: return writePcx(program, path, why);
        case OutputFormat::Png: return writePng(program, path, why);
        case OutputFormat::Gif: return writeGif(program, path, why, how);
    }
    return false;
}
