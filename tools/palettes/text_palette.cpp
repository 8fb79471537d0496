// SPDX-License-Identifier: MIT
// What the text forms share: their lines (LF or CRLF ends), their "R G B" entries, and the
// form a file's name asks for.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "palette.h"

namespace palettes {

// Gives the text palette readers their common ground and maps file names to forms. A reader first
// splits the bytes with textLines, which numbers the lines for fault messages, then passes each
// entry's line to readRgb and decides itself what to make of the text left over.
std::optional<Form> formOfName(const std::string& path) {
    const size_t dot = path.rfind('.');
    // A slash after the last dot means the dot belongs to a directory: "sets.pal/colors" has no
    // extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "pal") return Form::Jasc;
    if (extension == "gpl") return Form::Gimp;
    if (extension == "act") return Form::Act;
    if (extension == "png") return Form::Swatch;
    return std::nullopt;
}

std::vector<TextLine> textLines(const std::vector<uint8_t>& bytes) {
    std::vector<TextLine> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const auto end = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), '\n');
        std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(start), end);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back({std::move(text), lines.size() + 1});
        // Steps past the LF. A last line without one still counts, and a final LF adds no empty
        // line: "a\nb\n" gives two lines.
        start = static_cast<size_t>(end - bytes.begin()) + 1;
    }
    return lines;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// One whole number of 0 to 255 at text[at], past the blanks before it.
bool readChannel(const std::string& text, size_t& at, int& value) {
    while (at < text.size() && isBlank(text[at])) ++at;
    const size_t start = at;
    value = 0;
    // Stopping after four digits keeps value at 9999 or less, so it cannot overflow. "0255" passes
    // as 255, while "00255" fails because a digit, not a blank, follows the fourth.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - start < 4)
        value = value * 10 + (text[at++] - '0');
    const bool ends = at == text.size() || isBlank(text[at]);
    return at > start && ends && value <= 255;
}

}  // namespace

bool readRgb(const std::string& text, pw_color& color, std::string& rest, std::string& why) {
    size_t at = 0;
    int channels[3];
    for (int& channel : channels) {
        if (readChannel(text, at, channel)) continue;
        why = "\"" + text + "\" is not an entry of red, green and blue, each 0 to 255";
        return false;
    }
    // Set only when all three numbers are good, so a refused line leaves color and rest as they
    // were.
    color = {static_cast<uint8_t>(channels[0]), static_cast<uint8_t>(channels[1]), static_cast<uint8_t>(channels[2])};
    while (at < text.size() && isBlank(text[at])) ++at;
    rest = text.substr(at);
    return true;
}

}  // namespace palettes
