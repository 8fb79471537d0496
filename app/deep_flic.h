// SPDX-License-Identifier: MIT
// Deep-colour flics (15, 16 and 24 bits a pixel), and the extended type of any depth, in
// the window: the core's reader decodes each frame, whose colours are fitted into the
// palette's free entries as the other true-colour pictures' are, since the kit's flic
// player draws the 8-bit FLI and FLC types only.
#pragma once

#include <cstdint>
#include <string>

#include "commands.h"

// Whether the file's header is one for the core's reader: the extended type, or an FLC
// whose depth says 15, 16 or 24 bits.
bool IsDeepFlicFile(const std::string& path);
// The FLI/FLC menu's Open on a deep-colour flic: its first frame shown.
CommandResult DeepFlicOpenChosen();
// Whether the flic the program holds open is a deep-colour one.
bool DeepFlicOpen();
// Decodes up to count frames on from the one shown and shows the last of them: how many
// there were.
uint16_t PlayDeepFlicFrames(uint16_t count);
// Back to before the first frame.
void RewindDeepFlic();
void CloseDeepFlic();
// The bits a pixel of the open deep-colour flic.
uint32_t DeepFlicBits();
