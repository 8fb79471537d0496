// SPDX-License-Identifier: MIT
// The common file dialogs and message boxes: the backend shows them, the core applies
// the rules that every backend shares (default extension, existing folder, overwrite
// question, buffer sizes).
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "core.h"

namespace platform {

namespace {

// Follows symbolic links, so a link to a folder counts as one; a path that stat cannot read counts
// as no folder.
bool isFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// "/a.bmp" gives "/", since cutting at the slash would leave an empty string; a bare "a.bmp" gives
// ".".
std::string folderOf(const std::string& path) {
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

std::string titleOf(const std::string& path) {
    size_t cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Only prefixes the current folder: "..", "." and links stay as typed. If that folder cannot be
// read, the name stays relative.
std::string absolute(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return name;
    return std::string(cwd) + "/" + name;
}

// The extension the dialog adds: at most three characters, up to a ';'.
std::string extensionToAdd(LPCSTR defaultExtension) {
    if (!defaultExtension) return "";
    std::string ext = defaultExtension;
    // "html;htm" becomes "html" here and "htm" below; without a ';' the whole string passes.
    ext = ext.substr(0, ext.find(';'));
    return ext.substr(0, 3);
}

// The extra one is the terminating null: 259 characters just fit a room of 260.
bool fits(const std::string& text, DWORD room) { return text.size() + 1 <= room; }

// Cancelling returns FALSE with dialogError still 0, which tells it apart from a buffer failure. A
// refused choice goes round the loop and asks again with the same request.
BOOL runFileDialog(OPENFILENAME* dialog, bool save) {
    State& s = state();
    s.dialogError = 0;
    if (!dialog || !dialog->lpstrFile || dialog->nMaxFile == 0) {
        s.dialogError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    FileDialogRequest request;
    request.save = save;
    request.owner = dialog->hwndOwner;
    if (dialog->lpstrFilter && *dialog->lpstrFilter) {
        request.description = dialog->lpstrFilter;
        // The filter holds two strings back to back, so the pattern starts just past the
        // description's null.
        request.pattern = dialog->lpstrFilter + request.description.size() + 1;
    }
    request.proposedName = dialog->lpstrFile;
    request.defaultExtension = extensionToAdd(dialog->lpstrDefExt);
    if (dialog->lpstrInitialDir) request.folder = dialog->lpstrInitialDir;

    for (;;) {
        std::string chosen;
        if (!backend().chooseFile(request, chosen) || chosen.empty()) return FALSE;
        std::string path = absolute(chosen);
        std::string title = titleOf(path);
        if (title.empty()) continue;
        // Any dot in the title stops this, even a trailing one. Path and title grow together
        // because the offsets below rely on the path ending in the title.
        if (!request.defaultExtension.empty() && title.find('.') == std::string::npos) {
            path += "." + request.defaultExtension;
            title += "." + request.defaultExtension;
        }
        if ((dialog->Flags & OFN_PATHMUSTEXIST) && !isFolder(folderOf(path))) {
            backend().messageBox(dialog->hwndOwner, folderOf(path) + "\nThe folder does not exist.",
                                 save ? "Save As" : "Open", MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        // Asked once the extension is on, so the question names the final path.
        if ((dialog->Flags & OFN_OVERWRITEPROMPT) && exists(path) &&
            !backend().confirmOverwrite(dialog->hwndOwner, path))
            continue;
        // Both buffers are checked before either is written, so a failure leaves the caller's
        // names as they were.
        if (!fits(path, dialog->nMaxFile) ||
            (dialog->lpstrFileTitle && !fits(title, dialog->nMaxFileTitle))) {
            s.dialogError = FNERR_BUFFERTOOSMALL;
            return FALSE;
        }
        std::memcpy(dialog->lpstrFile, path.c_str(), path.size() + 1);
        if (dialog->lpstrFileTitle) std::memcpy(dialog->lpstrFileTitle, title.c_str(), title.size() + 1);
        // For "/tmp/a.bmp" the offset is 10 - 5 = 5 and the extension starts at 5 + 1 + 1 = 7;
        // without a dot it points at the terminating null.
        dialog->nFileOffset = static_cast<UINT>(path.size() - title.size());
        size_t dot = title.rfind('.');
        dialog->nFileExtension =
            static_cast<UINT>(dot == std::string::npos ? path.size() : dialog->nFileOffset + dot + 1);
        return TRUE;
    }
}

}  // namespace

}  // namespace platform

using namespace platform;

BOOL GetOpenFileName(OPENFILENAME* dialog) { return runFileDialog(dialog, false); }
BOOL GetSaveFileName(OPENFILENAME* dialog) { return runFileDialog(dialog, true); }
// Reports on the latest file dialog only, as each one clears the error when it starts.
DWORD CommDlgExtendedError() { return state().dialogError; }

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return backend().messageBox(owner, text ? text : "", caption ? caption : "Error", type);
}
