// SPDX-License-Identifier: MIT
// The Open and Save dialogs shared by the three menus.
#include <cstring>

#include "commands.h"

namespace {

// Windows' dialog record has this size; kept for the record's sake.
constexpr DWORD kDialogRecordSize = 72;

// The dialog says so itself, as the platform's dialog does for a folder that is not
// there; the command then has no file.
void refuseLongName() {
    ShowResult({CommandStatus::NoFile, "The file name is too long.", "Image File Demo", MB_OK | MB_ICONSTOP});
}

OPENFILENAME dialogRecord() {
    OPENFILENAME dialog{};
    dialog.lStructSize = kDialogRecordSize;
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFile = app.dialogFile;
    dialog.nMaxFile = sizeof app.dialogFile;
    dialog.lpstrFileTitle = app.dialogTitle;
    dialog.nMaxFileTitle = sizeof app.dialogTitle;
    return dialog;
}

// The file that the Open dialog chose (in app.dialogFile and app.dialogTitle) becomes
// the program's file.
int keepChosenFile() {
    RememberPictureBeforeOpen();
    lstrcpy(app.filePath, app.dialogFile);
    lstrcpy(app.fileTitle, app.dialogTitle);
    return 1;
}

}  // namespace

int ChooseOpenFile(LPCSTR description, LPCSTR pattern) {
    // One filter entry: description, pattern, and the empty entry that ends the list.
    char filter[128] = {};
    size_t d = std::strlen(description), p = std::strlen(pattern);
    if (d + 1 + p + 2 > sizeof filter) return -1;
    std::memcpy(filter, description, d);
    std::memcpy(filter + d + 1, pattern, p);
    app.dialogFile[0] = 0;
    OPENFILENAME dialog = dialogRecord();
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.Flags = 0;
    dialog.lpstrDefExt = p > 2 ? pattern + 2 : nullptr;
    if (!GetOpenFileName(&dialog)) {
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) refuseLongName();
        return -1;
    }
    return keepChosenFile();
}

int TakeChosenFile(LPCSTR path) {
    const char* slash = std::strrchr(path, '/');
    const char* title = slash ? slash + 1 : path;
    if (std::strlen(path) >= sizeof app.dialogFile || std::strlen(title) >= sizeof app.dialogTitle) {
        refuseLongName();
        return -1;
    }
    lstrcpy(app.dialogFile, path);
    lstrcpy(app.dialogTitle, title);
    return keepChosenFile();
}

int ChooseSaveFile(LPCSTR defaultExtension) {
    // The proposed name is the last title up to its first dot.
    lstrcpy(app.dialogFile, app.dialogTitle);
    for (int i = 0; i < lstrlen(app.dialogTitle); ++i)
        if (app.dialogFile[i] == '.') app.dialogFile[i] = 0;
    OPENFILENAME dialog = dialogRecord();
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    dialog.lpstrDefExt = defaultExtension;
    if (!GetSaveFileName(&dialog)) {
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) refuseLongName();
        return -1;
    }
    lstrcpy(app.filePath, app.dialogFile);
    return 1;
}
