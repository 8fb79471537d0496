// SPDX-License-Identifier: MIT
// The program's own commands run on the headless screen, so that --fit and --colors do
// exactly what the window's Open, Frame and Make do.
#pragma once

#include <string>

#include "app/file_kind.h"
#include "app/headless_program.h"


class ToolProgram {
public:
    // The picture as the window shows it, fitted into the colours beside the system's.
    // dither: a true-colour picture's fitting spreads its error.
    ToolProgram(int depth, bool dither = false);

    enum class Opened { Shown, NotShown, Refused };
    // Open as the window's menu does. Refused when the program would not take the file;
    // NotShown when it took it but could not show the picture. why: the program's
    // message, without the file's name, which the tool puts first.
    // A PNG, which the window's menus do not open, is sized and shown as they show a
    // picture.
    Opened open(const std::string& path, FileKind kind, std::string& why);
    // The next frame of the open flic, as the Frame command decodes it; false at the end.
    bool nextFrame();
    // True when the open file is true colour, which the display fits into the palette.
    bool trueColor() const { return app.colorCount > 256; }
    // The frames that the open flic's header counts, as its Info tells them.
    unsigned frameCount() const;

    // Make as the menu does it, into path; colors 0 keeps what Make passes. why: the
    // system's reason when the file could not be written.
    bool make(const std::string& path, FileKind kind, int colors, std::string& why);

private:
    Opened openPng(std::string& why);
    void decodePicture(uint16_t flags);

    HeadlessProgram program_;
    bool dither_;
    FileKind kind_ = FileKind::Unknown;
};
