// SPDX-License-Identifier: MIT
// The one place that routes --fit's and --colors's formats to the program's Make.
#pragma once

#include <string>

#include "output_format.h"
#include "tool_program.h"

// Writes the picture the program shows now into path as the window's Make writes it, in
// format (BMP or PCX); colors as --colors gives it (0: what Make passes). why: the reason
// when nothing was written.
bool writeOutput(ToolProgram& program, OutputFormat format, const std::string& path, int colors, std::string& why);
