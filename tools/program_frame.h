// SPDX-License-Identifier: MIT
// A frame of pwtool flic that the core does not decode cleanly: opened by the program as
// the window opens it, so that what the window makes of a broken file (its partial
// picture, or its refusal) stays what the flic gets.
#pragma once

#include <memory>
#include <string>

#include "core_picture.h"

class ProgramFrames {
public:
    ProgramFrames(int depth);
    ~ProgramFrames();
    ProgramFrames(const ProgramFrames&) = delete;
    ProgramFrames& operator=(const ProgramFrames&) = delete;
    // The picture at path with its own values and colours; null, with why, when the
    // program does not show it.
    CoreImage open(const std::string& path, std::string& why);

private:
    struct Program;
    int depth_;
    std::unique_ptr<Program> program_;
};
