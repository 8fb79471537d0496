// SPDX-License-Identifier: MIT
// GIMP palettes (.gpl): the line "GIMP Palette", the fields Name: and Columns:, "#"
// comments, then one "R G B" line an entry, a tab and the entry's name after it.
#include <cctype>
#include <cstdio>

#include "palette.h"

namespace palettes {

namespace {

bool lineFault(size_t number, const std::string& what, std::string& why) {
    why = "line " + std::to_string(number) + ": " + what;
    return false;
}

// "Name: ...", "Columns: 16": a word and a colon, which stand before the entries.
bool isField(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_')) ++at;
    return at > 0 && at < text.size() && text[at] == ':';
}

bool isSkipped(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos || text[first] == '#';
}

}  // namespace

bool readGimp(const std::vector<uint8_t>& bytes, Palette& palette, std::string& why) {
    const std::vector<TextLine> lines = textLines(bytes);
    if (lines.empty() || lines[0].text.rfind("GIMP Palette", 0) != 0)
        return lineFault(1, "not a GIMP palette (no \"GIMP Palette\" line)", why);
    palette = {};
    for (size_t k = 1; k < lines.size(); ++k) {
        const TextLine& line = lines[k];
        if (isSkipped(line.text) || (palette.colors.empty() && isField(line.text))) continue;
        if (palette.colors.size() == kMostEntries)
            return lineFault(line.number, "a 257th entry; a palette holds at most 256", why);
        pw_color color{};
        std::string rest, fault;
        if (!readRgb(line.text, color, rest, fault)) return lineFault(line.number, fault, why);
        palette.colors.push_back(color);
    }
    if (palette.colors.empty()) return lineFault(lines.back().number, "the palette holds no entries", why);
    return true;
}

std::vector<uint8_t> gimpBytes(const Palette& palette, const std::string& name) {
    std::string oneLine;
    for (char c : name) oneLine += c == '\n' || c == '\r' ? ' ' : c;
    std::string text = "GIMP Palette\nName: " + oneLine + "\nColumns: 16\n#\n";
    char entry[48];
    for (size_t k = 0; k < palette.colors.size(); ++k) {
        const pw_color& c = palette.colors[k];
        std::snprintf(entry, sizeof entry, "%3d %3d %3d\tIndex %zu\n", c.red, c.green, c.blue, k);
        text += entry;
    }
    return {text.begin(), text.end()};
}

}  // namespace palettes
