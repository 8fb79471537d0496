// SPDX-License-Identifier: MIT
// The program's own commands run on the headless screen, so that the tool does exactly
// what the window's Open, Frame, Info and Make do.
#pragma once

#include <string>

#include "app/file_kind.h"
#include "app/headless_program.h"


class ToolProgram {
public:
    // fit: the picture as the window shows it, fitted into the colours beside the
    // system's; otherwise with the file's own values and its whole colour table.
    // dither: a true-colour picture's fitting spreads its error.
    ToolProgram(int depth, bool fit, bool dither = false);

    enum class Opened { Shown, NotShown, Refused };
    // Open as the window's menu does. Refused when the program would not take the file;
    // NotShown when it took it but could not show the picture. why: the program's
    // message, without the file's name, which the tool puts first.
    // A PNG, which the window's menus do not open, is sized and shown as they show a
    // picture.
    Opened open(const std::string& path, FileKind kind, std::string& why);
    // The next frame of the open flic, as the Frame command decodes it (with the flic's
    // own values unless fit); false at the end.
    bool nextFrame();
    bool fits() const { return fit_; }
    // True when the open file is true colour, which the display fits into the palette.
    bool trueColor() const { return app.colorCount > 256; }
    // The colours that the buffer's values stand for: the file's own table, or the
    // flic's palette at the frame shown. False under fit, whose values are the window's.
    bool ownColors(PwColorTable& table) const;
    // The file the program opened (for standard input, the file that holds it).
    const char* path() const { return app.filePath; }
    bool isFlic() const { return kind_ == FileKind::Flic; }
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
    // Whether a kit writer's result wrote path; why: "cannot be written" and the
    // system's reason, when it did not.
    static bool wrote(int16_t result, const std::string& path, std::string& why);

private:
    Opened openPng(std::string& why);
    void decodeOwnValues();
    void decodePicture(uint16_t flags);

    HeadlessProgram program_;
    bool fit_;
    bool dither_;
    FileKind kind_ = FileKind::Unknown;
    uint16_t frameFlags_ = 0;
};
