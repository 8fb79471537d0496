// SPDX-License-Identifier: MIT
#include "program_screen.h"

namespace pwbench {

ProgramScreen::ProgramScreen(int depth, int clientWidth, int clientHeight)
    : program_(depth, clientWidth, clientHeight) {
    program_.start();
}

void ProgramScreen::command(UINT id, const std::string& path) {
    // The answer has to be set before pick runs the command that asks for it; an empty path sets
    // none.
    if (!path.empty()) program_.screen().answerDialog(path);
    program_.pick(id);
}

}  // namespace pwbench
