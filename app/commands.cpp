// SPDX-License-Identifier: MIT
// The command table and the results' message boxes.
#include "commands.h"

namespace {

// Finds the handler of a menu command by a linear search through a fixed table, and builds and
// shows the results that handlers return. The builders here format or pick up text in the shared
// app.message, and the result takes its own copy.
struct CommandEntry {
    UINT id;
    CommandHandler handler;
};

constexpr CommandEntry kCommands[] = {
    {kCmdBmpOpen, &BmpOpen},       {kCmdBmpMake, &BmpMake},     {kCmdBmpInfo, &BmpInfo},
    {kCmdPcxOpen, &PcxOpen},       {kCmdPcxMake, &PcxMake},     {kCmdPcxInfo, &PcxInfo},
    {kCmdFlicOpen, &FlicOpen},     {kCmdFlicPlay, &FlicPlay},   {kCmdFlicFrame, &FlicFrame},
    {kCmdFlicReset, &FlicReset},   {kCmdFlicInfo, &FlicInfo},
};

}  // namespace

CommandHandler FindCommand(UINT id) {
    for (const CommandEntry& entry : kCommands)
        if (entry.id == id) return entry.handler;
    return nullptr;
}

void ShowResult(const CommandResult& result) {
    if (result.text.empty()) return;
    MessageBox(GetActiveWindow(), result.text.c_str(), result.caption.c_str(), result.type);
}

CommandResult NoFileChosen() { return {CommandStatus::NoFile, {}, {}, MB_OK}; }

CommandResult StopNamingFile(CommandStatus status, LPCSTR caption, LPCSTR format) {
    // format needs exactly one %s, since the title is the only argument passed; a literal percent
    // sign has to arrive doubled.
    wsprintf(app.message, format, app.dialogTitle);
    return {status, app.message, caption, MB_OK | MB_ICONSTOP};
}

CommandResult Information(LPCSTR caption) {
    return {CommandStatus::Done, app.message, caption, MB_OK | MB_ICONINFORMATION};
}
