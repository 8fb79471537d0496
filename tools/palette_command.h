// SPDX-License-Identifier: MIT
// pwtool palette IN OUT, and convert IN OUT --palette FILE: the commands over palettes/.
#pragma once

#include "options.h"

// Writes the colours of IN (frame --frame of an animation) as OUT's form tells.
int paletteCommand(const Options& o);
// Writes IN (frame --frame) mapped onto the palette of o.paletteFile.
int convertOntoPalette(const Options& o);
