#include "outputs.h"

#include <cctype>
#include <cstring>

namespace {

struct Named {
    OutputFormat format;
    const char* name;
};

constexpr Named kFormats[] = {{OutputFormat::Bmp, "bmp"},
                              {OutputFormat::Pcx, "pcx"},
                              {OutputFormat::Png, "png"},
                              {OutputFormat::Gif, "gif"}};

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool writeBmp(ToolProgram& program, const std::string& path, int colors, std::string& why) {
    return program.make(path, FileKind::Bmp, colors, why);
}

bool writePcx(ToolProgram& program, const std::string& path, std::string& why) {
    return program.make(path, FileKind::Pcx, 0, why);
}

// PNG and GIF output come with their writers; until then the names are known and refused.
bool writePng(ToolProgram&, const std::string&, std::string& why) {
    why = "PNG output is not built yet";
    return false;
}

bool writeGif(ToolProgram&, const std::string&, std::string& why) {
    why = "GIF output is not built yet";
    return false;
}

}  // namespace

std::optional<OutputFormat> formatNamed(const std::string& name) {
    for (const Named& f : kFormats)
        if (name == f.name) return f.format;
    return std::nullopt;
}

std::optional<OutputFormat> formatOfName(const std::string& path) {
    const std::string lower = lowerCase(path);
    const size_t dot = lower.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return formatNamed(lower.substr(dot + 1));
}

const char* nameOf(OutputFormat format) {
    for (const Named& f : kFormats)
        if (format == f.format) return f.name;
    return "";
}

bool writeOutput(ToolProgram& program, OutputFormat format, const std::string& path, int colors,
                 std::string& why) {
    switch (format) {
        case OutputFormat::Bmp: return writeBmp(program, path, colors, why);
        case OutputFormat::Pcx: return writePcx(program, path, why);
        case OutputFormat::Png: return writePng(program, path, why);
        case OutputFormat::Gif: return writeGif(program, path, why);
    }
    return false;
}
