// The program's own commands run on the headless screen, so that the tool does exactly
// what the window's Open, Frame, Info and Make do.
#pragma once

#include <string>

#include "app/file_kind.h"
#include "app/headless_program.h"


class ToolProgram {
public:
    explicit ToolProgram(int depth);

    enum class Opened { Shown, NotShown, Refused };
    // Open as the window's menu does. Refused when the program would not take the file;
    // NotShown when it took it but could not show the picture. why: the program's
    // message, without the file's name, which the tool puts first.
    Opened open(const std::string& path, FileKind kind, std::string& why);
    // The next frame of the open flic, as the Frame command decodes it; false at the end.
    bool nextFrame();
    // The frames that the open flic's header counts, as its Info tells them.
    unsigned frameCount() const;
    // The Info box's text for the file opened last.
    std::string info(FileKind kind);

    // What the Info box tells, as values: colors for a picture, frames and delay for a flic.
    struct Facts {
        const char* format;  // bmp, pcx, fli or flc
        int width, height, colors;
        unsigned frames;
        double delayMs;  // between frames, as the header's speed gives it
    };
    Facts facts(FileKind kind) const;

    // Make as the menu does it, into path; colors 0 keeps what Make passes. why: the
    // system's reason when the file could not be written.
    bool make(const std::string& path, FileKind kind, int colors, std::string& why);

private:
    HeadlessProgram program_;
};
