// The program's own commands run on the headless screen, so that the tool does exactly
// what the window's Open, Frame, Info and Make do.
#pragma once

#include <string>

#include "app/file_kind.h"
#include "app/headless_program.h"

// The format a name asks for by its extension, in any letter case; Unknown otherwise.
FileKind kindOfName(const std::string& path);

class ToolProgram {
public:
    explicit ToolProgram(int depth);

    enum class Opened { Shown, NotShown, Refused };
    // Open as the window's menu does. Refused when the program would not take the file;
    // NotShown when it took it but could not show the picture. why: the program's message.
    Opened open(const std::string& path, FileKind kind, std::string& why);
    // The next frame of the open flic, as the Frame command decodes it; false at the end.
    bool nextFrame();
    // Frame as the menu does it, wrapping at the end.
    void frameCommand();
    // The Info box's text for the file opened last.
    std::string info(FileKind kind);
    // Make as the menu does it, into path; colors 0 keeps what Make passes.
    bool make(const std::string& path, FileKind kind, int colors, std::string& why);

private:
    HeadlessProgram program_;
};
