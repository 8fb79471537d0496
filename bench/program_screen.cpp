#include "program_screen.h"

#include "platform/input.h"
#include "platform/test_hooks.h"

namespace pwbench {

ProgramScreen::ProgramScreen(int depth, int clientWidth, int clientHeight) {
    pwResetState();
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
