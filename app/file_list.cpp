// SPDX-License-Identifier: MIT
#include "file_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "file_kind.h"
#include "picture_formats.h"

namespace {

// Keeps the list of files that the program steps through and opens them by their content.
// BrowseFiles builds the list from the names given, SetFileList stores it with a position, and
// OpenListedFile moves that position and hands the file to OpenByContent. Setting the list opens
// nothing by itself.
constexpr LPCSTR kCaption = "Image File Demo";

std::vector<std::string> listed;
// An index into listed; it is 0 for an empty list too, so the count has to be checked before it is
// used.
size_t current = 0;

// Works on the file already stored in app.filePath and app.dialogTitle, so TakeChosenFile has to
// succeed first.
CommandResult openChosenAs(FileKind kind, const std::string& why) {
    switch (kind) {
        case FileKind::Bmp: return BmpOpenChosen();
        case FileKind::Pcx: return PcxOpenChosen();
        case FileKind::Flic: return FlicOpenChosen();
        case FileKind::Png: return PngOpenChosen();
        case FileKind::Unknown:
            wsprintf(app.message, "%s is not a BMP, PCX, PNG, GIF, FLI or FLC file.", app.dialogTitle);
            break;
        case FileKind::Unreadable:
            wsprintf(app.message, "%s cannot be opened (%s).", app.dialogTitle, why.c_str());
            break;
    }
    return {CommandStatus::NotTaken, app.message, kCaption, MB_OK | MB_ICONSTOP};
}

bool opensHere(const std::string& path) {
    std::string why;
    const FileKind kind = kindOfFile(path, why);
    // kindOfFile answers Unknown for a GIF, hence the separate test.
    return (kind != FileKind::Unknown && kind != FileKind::Unreadable) || IsGifFile(path);
}

std::string titleOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool nameOrder(const std::string& a, const std::string& b) { return ComesBeforeInNameOrder(titleOf(a), titleOf(b)); }

// The value of the digits from i on, compared as text: without leading zeros, the
// longer run is the larger number.
int compareDigitRuns(const std::string& a, size_t& i, const std::string& b, size_t& j) {
    // Moves k past the whole run, so both indices end after their digits. The last digit is kept
    // even if it is zero: "000" gives "0" and "007" gives "7".
    auto run = [](const std::string& s, size_t& k) {
        while (k < s.size() && s[k] == '0' && k + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[k + 1]))) ++k;
        const size_t start = k;
        while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
        return s.substr(start, k - start);
    };
    const std::string x = run(a, i), y = run(b, j);
    // Comparing lengths first avoids converting to a number, so a run too long for an integer
    // still compares: "7" against "10" is 1 digit against 2, hence smaller.
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

// The folder's files that the program opens, with the named file among them.
std::vector<std::string> folderAround(const std::string& file) {
    std::vector<std::string> files = OpenableFilesIn(std::filesystem::path(file).parent_path().string());
    if (std::find(files.begin(), files.end(), file) == files.end()) {
        files.push_back(file);
        std::sort(files.begin(), files.end(), nameOrder);
    }
    return files;
}

bool isFolder(const std::string& path) {
    // With an error code the check does not throw: a path that does not exist counts as a file,
    // and opening it then reports the failure.
    std::error_code failed;
    return std::filesystem::is_directory(path, failed);
}

}  // namespace

// Compares letters without regard to case and digit runs by their value, so "img2" comes before
// "Img10".
bool ComesBeforeInNameOrder(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
        if (std::isdigit(x) && std::isdigit(y)) {
            if (const int order = compareDigitRuns(a, i, b, j); order != 0) return order < 0;
            // Both indices already stand past their equal runs, so they must not be advanced
            // again.
            continue;
        }
        if (std::tolower(x) != std::tolower(y)) return std::tolower(x) < std::tolower(y);
        ++i;
        ++j;
    }
    // One name ran out first: the shorter one, with nothing left in a, comes before the other.
    if (i < a.size() || j < b.size()) return j < b.size();
    // Names equal but for case or leading zeros, such as "a01" and "a1", get a fixed order from
    // their bytes; identical names give false, as std::sort requires.
    return a < b;
}

std::vector<std::string> OpenableFilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code failed;
    // A folder that cannot be opened gives an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, failed)) {
        const std::string name = entry.path().filename().string();
        std::error_code notFile;
        // Skips dot names and whatever is not a regular file, so subfolders are not descended
        // into.
        if (name.empty() || name[0] == '.' || !entry.is_regular_file(notFile)) continue;
        if (opensHere(entry.path().string())) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end(), nameOrder);
    return files;
}

CommandResult OpenByContent(const std::string& path) {
    // The file is the program's as soon as it is named, as with the Open dialog, whose
    // name stays even when Open refuses the file.
    if (TakeChosenFile(path.c_str()) != 1) return NoFileChosen();
    // Has to come before kindOfFile, whose Unknown would have a GIF refused.
    if (IsGifFile(path)) return GifOpenChosen();
    std::string why;
    const FileKind kind = kindOfFile(path, why);
    return openChosenAs(kind, why);
}

void SetFileList(std::vector<std::string> files, size_t first) {
    listed = std::move(files);
    // The bound is that of the new list; a position outside it falls back to the first file.
    current = first < listed.size() ? first : 0;
}

void BrowseFiles(const std::vector<std::string>& named) {
    if (named.size() == 1 && !isFolder(named[0])) {
        const std::string file = std::filesystem::path(named[0]).lexically_normal().string();
        std::vector<std::string> files = folderAround(file);
        // The position is worked out before files is moved from.
        const auto at = static_cast<size_t>(std::find(files.begin(), files.end(), file) - files.begin());
        SetFileList(std::move(files), at);
        return;
    }
    std::vector<std::string> files;
    for (const std::string& name : named) {
        if (!isFolder(name)) {
            files.push_back(name);
            continue;
        }
        // A folder's files take its place among the names, sorted within themselves, while the
        // order of the names given stays.
        const std::vector<std::string> inside = OpenableFilesIn(name);
        files.insert(files.end(), inside.begin(), inside.end());
    }
    SetFileList(std::move(files));
}

CommandResult OpenListedFile(int step) {
    const size_t count = listed.size();
    // The empty result counts as Done and shows no box. A step of 0 still opens a single file.
    if (count == 0 || (step != 0 && count == 1)) return {};
    const auto n = static_cast<long>(count);
    // The remainder of a negative number is negative in C++, so n is added before the second one:
    // with 5 files, a step of -1 from 0 gives -1, then 4. The position moves before the open, so a
    // refused file does not block stepping past it.
    current = static_cast<size_t>(((static_cast<long>(current) + step) % n + n) % n);
    return OpenByContent(listed[current]);
}
