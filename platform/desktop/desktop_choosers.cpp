// SPDX-License-Identifier: MIT
// The two choosers behind DesktopBackend::chooseFile: the desktop's own through
// Fl_Native_File_Chooser, and FLTK's own chooser with its name field mended.
#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/filename.H>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "desktop.h"

namespace platform {

namespace {

// The GTK libraries that Fl_Native_File_Chooser loads, in the order it tries them.
bool gtkLoads() {
    for (const char* library : {"libgtk-x11-2.0.so.0", "libgtk-3.so.0"})
        if (dlopen(library, RTLD_LAZY | RTLD_GLOBAL)) return true;
    return false;
}

// The folder the request names, else the current one.
std::string startingFolder(const FileDialogRequest& request) {
    if (!request.folder.empty()) return request.folder;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

const char* titleOf(const FileDialogRequest& request) { return request.save ? "Save As" : "Open"; }

// --- FLTK's chooser --------------------------------------------------------------------

// FLTK 1.3.8's chooser garbles a name typed over the proposed one, or a path typed after
// Ctrl+A: each keystroke that leaves a relative name (or a ~ or $) in the field has the
// chooser write the full path back with the cursor at its start, and each '/' of a path
// moves the chooser to that folder and rewrites the field, so that the next letters go
// in the wrong place. The field's own callback is wrapped. Before the chooser's, it makes
// the name a full path itself, against the folder the chooser shows, keeping the cursor
// where the user types; and it passes a keystroke on to the chooser (whose completion
// then works) only while the name stays in that folder, or for Enter, which takes the
// name or opens the folder it names.
struct NameField {
    Fl_File_Chooser* chooser;
    Fl_Callback* chooserCallback;
    void* chooserData;
};

Fl_File_Input* nameFieldIn(Fl_Group* group) {
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* child = group->child(i);
        if (auto* input = dynamic_cast<Fl_File_Input*>(child)) return input;
        if (Fl_Group* inner = child->as_group())
            if (Fl_File_Input* input = nameFieldIn(inner)) return input;
    }
    return nullptr;
}

std::string fullName(const char* typed, const char* folder) {
    char expanded[FL_PATH_MAX];
    fl_filename_expand(expanded, sizeof expanded, typed);
    if (expanded[0] == '/' || !folder || !folder[0]) return expanded;
    std::string full = folder;
    if (full.back() != '/') full += '/';
    return full + expanded;
}

// True when the full name is of a file right in the folder.
bool inFolder(const std::string& name, const char* folder) {
    const size_t slash = name.rfind('/');
    const std::string parent = slash == 0 ? "/" : name.substr(0, slash);
    return folder && slash != std::string::npos && parent == folder;
}

void typedIntoName(Fl_Widget* widget, void* data) {
    auto* field = static_cast<NameField*>(data);
    auto* input = static_cast<Fl_Input*>(widget);
    const std::string typed = input->value();
    const char* folder = field->chooser->directory();
    std::string full = typed;
    if (!typed.empty() && (typed[0] != '/' || typed.find_first_of("~$") != std::string::npos)) {
        full = fullName(typed.c_str(), folder);
        // The cursor and the selection keep their distance from the end of the name.
        const int grown = static_cast<int>(full.size()) - static_cast<int>(typed.size());
        const int position = input->position() + grown, mark = input->mark() + grown;
        input->value(full.c_str());
        input->position(std::max(position, 0), std::max(mark, 0));
    }
    const bool enter = Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter;
    if (enter || full.empty() || inFolder(full, folder)) field->chooserCallback(widget, field->chooserData);
}

// Fl_File_Chooser's filter: the name with the pattern in parentheses.
std::string toolkitFilter(const std::string& filter) {
    size_t tab = filter.find('\t');
    return tab == std::string::npos ? filter : filter.substr(0, tab) + "(" + filter.substr(tab + 1) + ")";
}

}  // namespace

bool nativeChooserThere() {
    // FLTK's own setting (its preferences' "FNFCUsesGTK") turns the desktop's chooser off.
    if (!Fl::option(Fl::OPTION_FNFC_USES_GTK)) return false;
    static const bool found = gtkLoads();
    return found;
}

std::string chooseWithNative(const FileDialogRequest& request, const std::string& filter) {
    Fl_Native_File_Chooser chooser;
    chooser.type(request.save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE : Fl_Native_File_Chooser::BROWSE_FILE);
    chooser.title(titleOf(request));
    // No SAVEAS_CONFIRM: the platform asks about an existing file once, after the
    // default extension has been added. No preview: GTK's shows nothing of these formats.
    chooser.options(Fl_Native_File_Chooser::NO_OPTIONS);
    if (!filter.empty()) chooser.filter(filter.c_str());
    // The folder of the file opened or saved last, else the current one, where FLTK's
    // chooser opens too (GTK's would open elsewhere).
    chooser.directory(startingFolder(request).c_str());
    if (!request.proposedName.empty()) chooser.preset_file(request.proposedName.c_str());
    return chooser.show() == 0 && chooser.filename() ? chooser.filename() : "";
}

std::string chooseWithToolkit(const FileDialogRequest& request, const std::string& filter) {
    Fl_File_Chooser chooser(startingFolder(request).c_str(), filter.empty() ? nullptr : toolkitFilter(filter).c_str(),
                            request.save ? Fl_File_Chooser::CREATE : Fl_File_Chooser::SINGLE, titleOf(request));
    // Its preview shows the first bytes of a file it cannot draw, which is every file
    // of these formats: no preview at all.
    chooser.preview(0);
    chooser.previewButton->hide();
    if (!request.proposedName.empty()) chooser.value(request.proposedName.c_str());
    NameField field{};
    if (Fl_File_Input* input = nameFieldIn(chooser.newButton->window())) {
        field = {&chooser, input->callback(), input->user_data()};
        input->callback(typedIntoName, &field);
    }
    chooser.show();
    while (chooser.shown()) Fl::wait();
    return chooser.count() && chooser.value() ? chooser.value() : "";
}

}  // namespace platform
