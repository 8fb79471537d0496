#include "tool_program.h"

#include <cctype>
#include <cstring>

#include "platform/test_hooks.h"

namespace {

// The menu items of a format; a flic has no Make of its own.
struct FormatCommands {
    UINT open, info, make;
};

FormatCommands commandsOf(FileKind kind) {
    if (kind == FileKind::Bmp) return {kCmdBmpOpen, kCmdBmpInfo, kCmdBmpMake};
    if (kind == FileKind::Pcx) return {kCmdPcxOpen, kCmdPcxInfo, kCmdPcxMake};
    return {kCmdFlicOpen, kCmdFlicInfo, 0};
}

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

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

ToolProgram::ToolProgram(int depth) : program_(depth, 640, 480) {
    // Frames are wanted without their delay: each reading of the clock lies 65535
    // ticks after the one before, the longest delay there is, so every wait ends at once.
    platform::setTickSource([ticks = DWORD{0}]() mutable { return ticks += 0xFFFF; });
    program_.start();
}

ToolProgram::Opened ToolProgram::open(const std::string& path, FileKind kind, std::string& why) {
    program_.screen().answerDialog(path);
    const CommandResult opened = program_.run(commandsOf(kind).open);
    switch (opened.status) {
        case CommandStatus::Done: return Opened::Shown;
        case CommandStatus::NotShown: why = opened.text; return Opened::NotShown;
        case CommandStatus::NoFile:
            why = opened.text.empty() ? "the program did not take the file" : opened.text;
            return Opened::Refused;
        default: why = opened.text; return Opened::Refused;
    }
}

bool ToolProgram::nextFrame() { return pwFlicPlayFrames(&app.flic, 1, 0) > 0; }

void ToolProgram::frameCommand() { program_.run(kCmdFlicFrame); }

std::string ToolProgram::info(FileKind kind) { return program_.run(commandsOf(kind).info).text; }

bool ToolProgram::make(const std::string& path, FileKind kind, int colors, std::string& why) {
    if (colors) app.colorCount = static_cast<int16_t>(colors);
    program_.screen().answerDialog(path);
    program_.screen().answerOverwrite(true);
    const CommandResult made = program_.run(commandsOf(kind).make);
    if (made.done()) return true;
    // Make's own message, or the Save dialog's (a folder that is not there); a dialog
    // gives no name in silence only for a name without a title, which the tool never passes.
    why = made.text.empty() ? "the program did not take the name" : made.text;
    for (char& c : why)
        if (c == '\n') c = ' ';
    return false;
}
