// The file chooser and the overwrite question of the desktop backend. The platform core
// adds the default extension, checks the folder and asks about an existing file, so the
// chooser itself only yields the name.
#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/fl_ask.H>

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
    // FLTK's own chooser, not the GTK one that FLTK may load: it behaves the same on
    // every machine, and its patterns are the ones caseFreePattern() writes.
    Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
    Fl_Native_File_Chooser chooser;
    chooser.type(request.save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                              : Fl_Native_File_Chooser::BROWSE_FILE);
    chooser.title(request.save ? "Save As" : "Open");
    // No SAVEAS_CONFIRM: the platform asks about an existing file once, after the
    // default extension has been added.
    chooser.options(Fl_Native_File_Chooser::NO_OPTIONS);
    if (!request.pattern.empty())
        chooser.filter((filterName(request.description) + "\t" + caseFreePattern(request.pattern)).c_str());
    if (!request.proposedName.empty()) chooser.preset_file(request.proposedName.c_str());
    int result = chooser.show();
    // The closed chooser leaves the screen now, not when the command that asked for it
    // next lets events be served.
    Fl::flush();
    std::string name = result == 0 && chooser.filename() ? chooser.filename() : "";
    if (name.empty()) return false;
    chosen = name;
    return true;
}

bool DesktopBackend::confirmOverwrite(HWND, const std::string& path) {
    fl_message_title("Save As");
    // Buttons are placed right to left; Escape and the close box give 0, "No".
    bool yes = fl_choice("%s already exists.\nDo you want to replace it?", "No", "Yes", nullptr,
                         path.c_str()) == 1;
    Fl::flush();
    return yes;
}

}  // namespace platform
