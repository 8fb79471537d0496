// SPDX-License-Identifier: MIT
// The paths of a drop, from the text that the drag-and-drop protocol delivers.
#include <cctype>
#include <sstream>

#include "desktop.h"

namespace platform {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "%20" and the like back to the bytes they stand for.
std::string unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low < 0) {
            out += text[i];
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// "file:///a/b" and "file://host/a/b" name /a/b; anything else but a plain path, none.
std::string pathOfLine(const std::string& line) {
    if (!line.empty() && line[0] == '/') return line;
    const std::string scheme = "file://";
    if (line.compare(0, scheme.size(), scheme) != 0) return "";
    size_t slash = line.find('/', scheme.size());
    return slash == std::string::npos ? "" : unescaped(line.substr(slash));
}

}  // namespace

std::vector<std::string> droppedPaths(const std::string& text) {
    std::vector<std::string> paths;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;  // a comment of the list
        std::string path = pathOfLine(line);
        if (!path.empty()) paths.push_back(path);
    }
    return paths;
}

}  // namespace platform
