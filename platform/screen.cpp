// SPDX-License-Identifier: MIT
#include "screen.h"

#include "session.h"

// Forwards each call to the one Session it owns.
PwScreen::PwScreen() : session_(std::make_unique<platform::Session>()) {}

// Defined here because deleting the Session needs its full type, which the header only declares.
PwScreen::~PwScreen() = default;

void PwScreen::useHeadless(int depth, int clientWidth, int clientHeight) {
    session_->useHeadless(depth, clientWidth, clientHeight);
}

bool PwScreen::useDesktop(int argc, char** argv) { return session_->useDesktop(argc, argv); }

const char* PwScreen::whyNot() const { return session_->whyNoDesktop().c_str(); }
