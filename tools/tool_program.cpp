#include "tool_program.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "app/commands.h"
#include "platform/settings.h"

namespace {

UINT openCommand(FileKind kind) {
    return kind == FileKind::Bmp ? kCmdBmpOpen : kind == FileKind::Pcx ? kCmdPcxOpen : kCmdFlicOpen;
}

// As the window runs it: the result goes to a box, which the screen records.
void runCommand(UINT command) {
    if (CommandHandler handler = FindCommand(command)) ShowResult(handler());
}

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

FileKind kindOfFile(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return FileKind::Unreadable;
    }
    unsigned char head[128] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    std::streamsize got = in.gcount();
    if (in.bad()) {
        why = "cannot be read";
        return FileKind::Unreadable;
    }
    if (got >= 2 && head[0] == 'B' && head[1] == 'M') return FileKind::Bmp;
    unsigned type = head[4] | (head[5] << 8);
    if (got == 128 && (type == 0xAF11 || type == 0xAF12)) return FileKind::Flic;
    if (got == 128 && head[0] == 10) return FileKind::Pcx;
    why = "not a BMP, PCX, FLI or FLC file";
    return FileKind::Unknown;
}

FileKind kindOfName(const std::string& path) {
    std::string lower = lowerCase(path);
    auto endsWith = [&](const char* ext) {
        size_t n = std::strlen(ext);
        return lower.size() > n && lower.compare(lower.size() - n, n, ext) == 0;
    };
    if (endsWith(".bmp")) return FileKind::Bmp;
    if (endsWith(".pcx")) return FileKind::Pcx;
    return FileKind::Unknown;
}

ToolProgram::ToolProgram(int depth) {
    ResetAppState();
    screen_ = &session_.useHeadless(depth, 640, 480);
    // Frames are wanted without their delay: each reading of the clock lies 65535
    // ticks after the one before, the longest delay there is, so every wait ends at once.
    platform::setTickSource([ticks = DWORD{0}]() mutable { return ticks += 0xFFFF; });
    window_ = CreateMainWindow(1, 0, SW_SHOWNORMAL);
}

ToolProgram::~ToolProgram() {
    if (IsWindow(window_)) DestroyWindow(window_);
    platform::setTickSource({});
}

void ToolProgram::run(UINT command) {
    runCommand(command);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) DispatchMessage(&msg);
}

bool ToolProgram::stopShownSince(size_t mark, std::string& text) const {
    for (size_t i = mark; i < screen_->messageBoxes.size(); ++i) {
        const auto& box = screen_->messageBoxes[i];
        if ((box.type & 0xF0) == MB_ICONSTOP) {
            text = box.text;
            return true;
        }
    }
    return false;
}

ToolProgram::Opened ToolProgram::open(const std::string& path, FileKind kind, std::string& why) {
    size_t mark = screen_->messageBoxes.size();
    screen_->answerDialog(path);
    run(openCommand(kind));
    bool stopped = stopShownSince(mark, why);
    // The program enables the format's Info only for a file it took.
    UINT infoItem = kind == FileKind::Bmp ? kCmdBmpInfo : kind == FileKind::Pcx ? kCmdPcxInfo : kCmdFlicInfo;
    if (GetMenuState(app.menu, infoItem, MF_BYCOMMAND) & MF_GRAYED) {
        if (!stopped) why = "the program did not take the file";
        return Opened::Refused;
    }
    return stopped ? Opened::NotShown : Opened::Shown;
}

bool ToolProgram::nextFrame() { return pwFlicPlayFrames(&app.flic, 1, 0) > 0; }

void ToolProgram::frameCommand() { run(kCmdFlicFrame); }

std::string ToolProgram::info(FileKind kind) {
    size_t mark = screen_->messageBoxes.size();
    run(kind == FileKind::Bmp ? kCmdBmpInfo : kind == FileKind::Pcx ? kCmdPcxInfo : kCmdFlicInfo);
    return screen_->messageBoxes.size() > mark ? screen_->messageBoxes.back().text : std::string();
}

bool ToolProgram::make(const std::string& path, FileKind kind, int colors, std::string& why) {
    size_t mark = screen_->messageBoxes.size();
    if (colors) app.colorCount = static_cast<int16_t>(colors);
    screen_->answerDialog(path);
    screen_->answerOverwrite(true);
    run(kind == FileKind::Bmp ? kCmdBmpMake : kCmdPcxMake);
    // Make shows nothing when it wrote the file; any message, its own or the Save
    // dialog's (a folder that is not there), means it did not.
    if (screen_->messageBoxes.size() == mark) return true;
    why = screen_->messageBoxes.back().text;
    for (char& c : why)
        if (c == '\n') c = ' ';
    return false;
}
