// SPDX-License-Identifier: MIT
#include "program_env.h"

// Starts the program on the headless screen and lets tests read back its window's pixels and last
// message box; a status prints through a table indexed by its numeric value, so the names must
// keep the enum's order.
void PrintTo(CommandStatus status, std::ostream* os) {
    static const char* const kNames[] = {"Done", "NoFile", "NotTaken", "NotShown", "NotWritten"};
    *os << kNames[static_cast<int>(status)];
}

namespace pwtest {

Program::Program(int depth, bool wing, int clientWidth, int clientHeight)
    : env(depth, wing, clientWidth, clientHeight) {
    window_ = env.program().start();
}

bool Program::allShown(uint32_t rgb) const {
    const platform::Surface* s = platform::windowSurface(window_);
    // A surface of width 0 would pass the loops below with no pixel compared.
    if (!s || s->width == 0) return false;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x)
            if (platform::shownColor(window_, x, y) != rgb) return false;
    return true;
}

platform::HeadlessBackend::MessageBoxShown Program::lastMessage() const {
    auto& boxes = const_cast<Headless&>(env).screen().messageBoxes;
    return boxes.empty() ? platform::HeadlessBackend::MessageBoxShown{"", "", 0} : boxes.back();
}

}  // namespace pwtest
