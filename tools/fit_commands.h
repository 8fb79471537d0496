// SPDX-License-Identifier: MIT
// --fit and --colors: the files that the window's Make writes, byte for byte, which only
// the program itself makes (through tool_program.h). Every other form is the core's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options.h"

// convert IN OUT with --fit or --colors, IN read already into bytes.
int convertFitted(const Options& o, const std::string& in, const std::string& out, OutputFormat format,
                  const std::vector<uint8_t>& bytes);
// frames IN OUTPATTERN with --fit, IN read already into bytes.
int framesFitted(const Options& o, const std::string& in, const std::string& pattern, OutputFormat format,
                 const std::vector<uint8_t>& bytes);
