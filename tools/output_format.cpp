// SPDX-License-Identifier: MIT
#include "output_format.h"

#include <cctype>

namespace {

// Turns output formats into names and names into formats, with one table serving both directions.
// A path is looked up by cutting off what follows its last dot and treating that as a format name,
// so both lookups ignore letter case.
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

}  // namespace

std::optional<OutputFormat> formatNamed(const std::string& name) {
    const std::string lower = lowerCase(name);
    for (const Named& f : kFormats)
        if (lower == f.name) return f.format;
    return std::nullopt;
}

std::optional<OutputFormat> formatOfName(const std::string& path) {
    const std::string lower = lowerCase(path);
    const size_t dot = lower.rfind('.');
    // A name without a dot has no extension, nor has one whose only dot begins it, such as ".png".
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return formatNamed(lower.substr(dot + 1));
}

const char* nameOf(OutputFormat format) {
    for (const Named& f : kFormats)
        if (format == f.format) return f.name;
    return "";
}
