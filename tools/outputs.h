// The formats pwtool writes, and the one place that routes each to its writer.
#pragma once

#include <optional>
#include <string>

#include "report.h"
#include "tool_program.h"

enum class OutputFormat { Bmp, Pcx, Png, Gif };

// The format of a --format value (bmp, pcx, png, gif); none for another word.
std::optional<OutputFormat> formatNamed(const std::string& name);
// The format a name asks for by its extension, in any letter case; none otherwise.
std::optional<OutputFormat> formatOfName(const std::string& path);
const char* nameOf(OutputFormat format);

// How a file is written: colors as --colors gives it (0: what Make passes); animate: a
// flic's GIF holds all its frames, told to progress (if any), not only the one shown.
struct WriteChoices {
    int colors = 0;
    bool animate = false;
    Progress* progress = nullptr;
};

// Writes the picture the program shows now into path, in format: with the file's own
// values and colours, or under fit as the window's Make writes it. why: the reason when
// nothing was written.
bool writeOutput(ToolProgram& program, OutputFormat format, const std::string& path, const WriteChoices& how,
                 std::string& why);
