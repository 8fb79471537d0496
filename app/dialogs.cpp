// SPDX-License-Identifier: MIT
// The Open and Save dialogs shared by the three menus.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "picture_formats.h"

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
    dialog.lpstrInitialDir = app.dialogFolder[0] ? app.dialogFolder : nullptr;
    return dialog;
}

// The next dialog starts where this file lies.
void rememberFolderOf(LPCSTR path) {
    const char* slash = std::strrchr(path, '/');
    if (!slash) return;
    const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    if (length >= sizeof app.dialogFolder) return;
    std::memcpy(app.dialogFolder, path, length);
    app.dialogFolder[length] = 0;
}

// The frame shown, counted from 1; a flic's ring frame shows its first picture again.
unsigned frameNumberShown() {
    const unsigned decoded = app.playback.frame;
    return app.frameCount ? (decoded - 1) % app.frameCount + 1 : decoded;
}

bool flicShown() {
    return (GetMenuState(app.menu, kCmdFlicFrame, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
}

// The file that the Open dialog chose (in app.dialogFile and app.dialogTitle) becomes
// the program's file.
int keepChosenFile() {
    RememberPictureBeforeOpen();
    lstrcpy(app.filePath, app.dialogFile);
    lstrcpy(app.fileTitle, app.dialogTitle);
    rememberFolderOf(app.filePath);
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

std::string ProposedSaveName(LPCSTR extension) {
    // The opened file's title up to its first dot, and for a flic the frame shown.
    std::string name = app.fileTitle;
    name = name.substr(0, name.find('.'));
    if (name.empty()) return name;
    if (flicShown() && app.playback.frame > 0) {
        char number[16];
        std::snprintf(number, sizeof number, "-%04u", frameNumberShown());
        name += number;
    }
    std::string lower = extension;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name + "." + lower;
}

int ChooseSaveFile(LPCSTR defaultExtension) {
    const std::string proposed = ProposedSaveName(defaultExtension);
    if (proposed.size() >= sizeof app.dialogFile) return -1;
    std::memcpy(app.dialogFile, proposed.c_str(), proposed.size() + 1);
    OPENFILENAME dialog = dialogRecord();
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    dialog.lpstrDefExt = defaultExtension;
    if (!GetSaveFileName(&dialog)) {
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) refuseLongName();
        return -1;
    }
    lstrcpy(app.filePath, app.dialogFile);
    rememberFolderOf(app.filePath);
    return 1;
}
