// SPDX-License-Identifier: MIT
// pwtool flic: frames into an FLI or FLC file, and an animated GIF's frames into one.
#pragma once

#include <string>

#include "options.h"

// Whether a name asks for a flic by its extension (.fli or .flc, any letter case).
bool isFlicName(const std::string& path);
// Whether it asks for FLI (.fli, any letter case).
bool isFliName(const std::string& path);
// pwtool flic OUT.flc|OUT.fli FRAME...
int flicCommand(const Options& o);
// pwtool convert IN.gif OUT.flc|OUT.fli
int convertGifToFlic(const Options& o);
