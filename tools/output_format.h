// SPDX-License-Identifier: MIT
// The formats pwtool writes, by name and by extension.
#pragma once

#include <optional>
#include <string>

enum class OutputFormat { Bmp, Pcx, Png, Gif };

// The format of a --format value (bmp, pcx, png, gif, in any letter case); none for
// another word.
std::optional<OutputFormat> formatNamed(const std::string& name);
// The format a name asks for by its extension, in any letter case; none otherwise.
std::optional<OutputFormat> formatOfName(const std::string& path);
const char* nameOf(OutputFormat format);
