// SPDX-License-Identifier: MIT
// The one place that routes each format to the program's writer.
#pragma once

#include <optional>
#include <string>

#include "output_format.h"
#include "report.h"
#include "tool_program.h"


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
