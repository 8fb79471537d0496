// SPDX-License-Identifier: MIT
// The file chooser of the desktop backend: the desktop's own (GTK) where FLTK finds it,
// FLTK's own otherwise. The platform core adds the default extension, checks the folder
// and asks about an existing file, so the chooser itself only yields the name.
#include <FL/Fl.H>

#include <cctype>

#include "desktop.h"

namespace platform {

namespace {

// "*.BMP" becomes "*.[bB][mM][pP]": each letter in both cases.
std::string caseFreeOne(const std::string& pattern) {
    std::string out;
    for (char c : pattern) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The chooser shows the pattern after the name in parentheses of its own, and reads a
// name's own parentheses as the pattern, so they are left out.
std::string filterName(const std::string& description) {
    std::string name = trimmed(description.substr(0, description.find('(')));
    return name.empty() ? "Files" : name;
}

}  // namespace

std::string caseFreePattern(const std::string& pattern) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = pattern.find(';', start);
        std::string part = trimmed(pattern.substr(start, end - start));
        if (!part.empty()) parts.push_back(caseFreeOne(part));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (parts.empty()) return "*";
    if (parts.size() == 1) return parts[0];
    // Patterns with a common "*." prefix become one alternation, which the chooser
    // understands: "*.{[fF][lL][iI],[fF][lL][cC]}".
    std::string joined;
    for (const std::string& part : parts) {
        if (part.rfind("*.", 0) != 0) return parts[0];
        // Two appends, not "," + substr(): GCC 12 at -O3 warns of an overlap there that cannot be.
        if (!joined.empty()) joined += ',';
        joined.append(part, 2);
    }
    return "*.{" + joined + "}";
}

bool DesktopBackend::chooseFile(const FileDialogRequest& request, std::string& chosen) {
    const std::string filter =
        request.pattern.empty() ? "" : filterName(request.description) + "\t" + caseFreePattern(request.pattern);
    const std::string name = nativeChooserThere() ? chooseWithNative(request, filter)
                                                  : chooseWithToolkit(request, filter);
    // The closed chooser leaves the screen now, not when the command that asked for it
    // next lets events be served.
    Fl::flush();
    if (name.empty()) return false;
    chosen = name;
    return true;
}

}  // namespace platform
