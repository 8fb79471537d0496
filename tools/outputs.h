// The formats pwtool writes, and the one place that routes each to its writer.
#pragma once

#include <optional>
#include <string>

#include "tool_program.h"

enum class OutputFormat { Bmp, Pcx, Png, Gif };

// The format of a --format value (bmp, pcx, png, gif); none for another word.
std::optional<OutputFormat> formatNamed(const std::string& name);
// The format a name asks for by its extension, in any letter case; none otherwise.
std::optional<OutputFormat> formatOfName(const std::string& path);
const char* nameOf(OutputFormat format);

// Writes the picture the program shows now into path, in format; colors as --colors
// gives it (0: what Make passes). why: the reason when nothing was written.
bool writeOutput(ToolProgram& program, OutputFormat format, const std::string& path, int colors,
                 std::string& why);
