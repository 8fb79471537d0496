#include "program_screen.h"

#include <cstring>

#include "platform/input.h"
#include "platform/settings.h"

namespace pwbench {

namespace {

// The kit's state as the program finds it at start.
void resetKit() {
    std::memset(&pwState, 0, sizeof pwState);
    pwState.active = -1;
    pwState.file = HFILE_ERROR;
    pwState.logPalette.palVersion = 0x300;
    pwState.logPalette.palNumEntries = 256;
}

}  // namespace

ProgramScreen::ProgramScreen(int depth, int clientWidth, int clientHeight) {
    resetKit();
    ResetAppState();
    platform::setTickSource({});
    screen_ = &session_.useHeadless(depth, clientWidth, clientHeight);
    window_ = CreateMainWindow(1, 0, SW_SHOWNORMAL);
    pump();
}

ProgramScreen::~ProgramScreen() {
    if (IsWindow(window_)) DestroyWindow(window_);
    pump();
}

void ProgramScreen::command(UINT id, const std::string& path) {
    if (!path.empty()) screen_->answerDialog(path);
    platform::userPickedCommand(window_, id);
    pump();
}

void ProgramScreen::pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) DispatchMessage(&msg);
}

}  // namespace pwbench
