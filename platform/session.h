// SPDX-License-Identifier: MIT
// Picks and owns the backend for a program: the desktop window where a display is
// there, the headless screen otherwise.
#pragma once

#include <memory>
#include <string>

#include "backend.h"

namespace platform {

class HeadlessBackend;

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    HeadlessBackend& useHeadless(int depth, int clientWidth = 640, int clientHeight = 480);
    // False, with the reason, when no desktop window can be shown.
    bool useDesktop(int argc, char** argv);
    const std::string& whyNoDesktop() const { return whyNot_; }

private:
    std::unique_ptr<Backend> backend_;
    std::string whyNot_;
};

}  // namespace platform
