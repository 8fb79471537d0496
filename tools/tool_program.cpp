// SPDX-License-Identifier: MIT
#include "tool_program.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/test_hooks.h"

namespace {

// The commands of a format; a flic has no Make of its own. The tool opens with the
// Open's own work on the file as named: the Open dialog would add its default extension
// to a name without a dot.
struct FormatCommands {
    CommandHandler open;
    UINT info, make;
};

FormatCommands commandsOf(FileKind kind) {
    if (kind == FileKind::Bmp) return {BmpOpenChosen, kCmdBmpInfo, kCmdBmpMake};
    if (kind == FileKind::Pcx) return {PcxOpenChosen, kCmdPcxInfo, kCmdPcxMake};
    return {FlicOpenChosen, kCmdFlicInfo, 0};
}

// The program's messages begin with the file's title ("x.bmp is not a BMP file.",
// "x.bmp cannot be shown: ..."); the tool names the file itself, once, before them.
std::string withoutTitle(const std::string& text, const std::string& title) {
    for (const std::string& lead : {title + " is ", title + " "})
        if (text.compare(0, lead.size(), lead) == 0) return text.substr(lead.size());
    return text;
}

std::string folderOf(const std::string& path) {
    size_t cut = path.rfind('/');
    return cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
}

std::string fileErrorReason() {
    const int error = platform::lastFileError();
    return error ? std::strerror(error) : std::string();
}

// Why path's folder cannot take a file, or empty.
std::string folderReason(const std::string& path) {
    struct stat st;
    if (stat(folderOf(path).c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
    return {};
}

std::string cannotBeWritten(const std::string& reason) {
    return reason.empty() ? "cannot be written" : "cannot be written: " + reason;
}

// The system's reason why Make wrote nothing: the writer's failed call, or, for a name
// that the Save dialog refused, why its folder cannot be reached; else the dialog's own
// message. A dialog gives no name in silence only for a name without a title, which the
// tool never passes.
std::string whyNotWritten(const std::string& path, const CommandResult& made) {
    if (made.status == CommandStatus::NotWritten) return fileErrorReason();
    if (std::string reason = folderReason(path); !reason.empty()) return reason;
    std::string why = made.text.empty() ? "the program did not take the name" : made.text;
    for (char& c : why)
        if (c == '\n') c = ' ';
    return why;
}

}  // namespace

ToolProgram::ToolProgram(int depth, bool dither) : program_(depth, 640, 480), dither_(dither) {
    // Frames are wanted without their delay: each reading of the clock lies 65535
    // ticks after the one before, the longest delay there is, so every wait ends at once.
    platform::setTickSource([ticks = DWORD{0}]() mutable { return ticks += 0xFFFF; });
    program_.start();
}

ToolProgram::Opened ToolProgram::open(const std::string& path, FileKind kind, std::string& why) {
    kind_ = kind;
    const size_t boxes = program_.screen().messageBoxes.size();
    if (TakeChosenFile(path.c_str()) != 1) {
        // The dialog's own box said why, as the Open dialog's does.
        const auto& told = program_.screen().messageBoxes;
        why = told.size() > boxes ? told.back().text : "the name is too long";
        return Opened::Refused;
    }
    if (kind == FileKind::Png) return openPng(why);
    const CommandResult opened = program_.run(commandsOf(kind).open);
    switch (opened.status) {
        case CommandStatus::Done:
            if (dither_ && trueColor())
                decodePicture(PW_DITHER);  // the window's fitting, dithered
            return Opened::Shown;
        case CommandStatus::NotShown:
            why = withoutTitle(opened.text, app.dialogTitle);
            return Opened::NotShown;
        case CommandStatus::NoFile:
            why = opened.text.empty() ? "the program did not take the file" : opened.text;
            return Opened::Refused;
        default: why = withoutTitle(opened.text, app.dialogTitle); return Opened::Refused;
    }
}

bool ToolProgram::nextFrame() { return pwFlicPlayFrames(&app.flic, 1, 0) > 0; }

unsigned ToolProgram::frameCount() const { return app.frameCount; }

bool ToolProgram::make(const std::string& path, FileKind kind, int colors, std::string& why) {
    if (colors) app.colorCount = colors;
    program_.screen().answerDialog(path);
    program_.screen().answerOverwrite(true);
    platform::clearFileError();
    const CommandResult made = program_.run(commandsOf(kind).make);
    if (made.done()) return true;
    why = cannotBeWritten(whyNotWritten(path, made));
    return false;
}
