// SPDX-License-Identifier: MIT
#include "file_list.h"

#include "file_kind.h"

namespace {

constexpr LPCSTR kCaption = "Image File Demo";

std::vector<std::string> listed;
size_t current = 0;

CommandResult openChosenAs(FileKind kind, const std::string& why) {
    switch (kind) {
        case FileKind::Bmp: return BmpOpenChosen();
        case FileKind::Pcx: return PcxOpenChosen();
        case FileKind::Flic: return FlicOpenChosen();
        case FileKind::Png:  // no menu of the window opens one
            wsprintf(app.message, "%s is not a BMP, PCX, FLI or FLC file.", app.dialogTitle);
            break;
        case FileKind::Unknown:
            wsprintf(app.message, "%s is %s.", app.dialogTitle, why.c_str());
            break;
        case FileKind::Unreadable:
            wsprintf(app.message, "%s cannot be opened (%s).", app.dialogTitle, why.c_str());
            break;
    }
    return {CommandStatus::NotTaken, app.message, kCaption, MB_OK | MB_ICONSTOP};
}

}  // namespace

CommandResult OpenByContent(const std::string& path) {
    // The file is the program's as soon as it is named, as with the Open dialog, whose
    // name stays even when Open refuses the file.
    if (TakeChosenFile(path.c_str()) != 1) return NoFileChosen();
    std::string why;
    const FileKind kind = kindOfFile(path, why);
    return openChosenAs(kind, why);
}

void SetFileList(std::vector<std::string> files) {
    listed = std::move(files);
    current = 0;
}

CommandResult OpenListedFile(int step) {
    const size_t count = listed.size();
    if (count == 0 || (step != 0 && count == 1)) return {};
    const auto n = static_cast<long>(count);
    current = static_cast<size_t>(((static_cast<long>(current) + step) % n + n) % n);
    return OpenByContent(listed[current]);
}
