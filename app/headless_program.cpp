// SPDX-License-Identifier: MIT
#include "headless_program.h"

#include "platform/input.h"
#include "platform/test_hooks.h"

namespace {

// The platform's settings that tests and tools change, as a process starts with them.
void platformAtStart() {
    platform::withholdWinGOrdinal(0);
    platform::failLoadLibrary(false);
    platform::setTickSource({});
    platform::setSystemDirectory({});  // empty: the running program's folder
}

}  // namespace

HeadlessProgram::HeadlessProgram(int depth, int clientWidth, int clientHeight) {
    // Every session restarts the platform's handles at 32: nothing that the kit or the
    // program kept from a run before (the kit's saved palette, say) may outlive it.
    pwResetState();
    ResetAppState();
    platformAtStart();
    screen_ = &session_.useHeadless(depth, clientWidth, clientHeight);
}

HeadlessProgram::~HeadlessProgram() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

HWND HeadlessProgram::start() {
    window_ = StartProgram(1, 0, SW_SHOWNORMAL);
    pump();
    return window_;
}

void HeadlessProgram::pick(UINT id) {
    platform::userPickedCommand(window_, id);
    pump();
}

CommandResult HeadlessProgram::run(UINT id) {
    CommandHandler handler = FindCommand(id);
    return handler ? run(handler) : CommandResult{};
}

CommandResult HeadlessProgram::run(CommandHandler handler) {
    const size_t boxes = screen_->messageBoxes.size();
    CommandResult result = handler();
    pump();
    // Outside the window nothing shows the result, so a box here is a dialog's own.
    if (result.status == CommandStatus::NoFile && screen_->messageBoxes.size() > boxes) {
        const auto& told = screen_->messageBoxes.back();
        result.text = told.text;
        result.caption = told.caption;
        result.type = told.type;
    }
    return result;
}

bool HeadlessProgram::pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        DispatchMessage(&msg);
    }
    return true;
}
