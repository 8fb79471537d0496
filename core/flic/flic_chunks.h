// SPDX-License-Identifier: MIT
// The sub-chunk decoders of the flic reader, one per chunk type. Each reads its chunk's
// data (after the 6-byte header) through in, which keeps it inside the chunk, and stops
// when in does; what it drew up to then stays. Internal to the core.
#pragma once

#include <array>

#include "flic/flic_canvas.h"
#include "flic/flic_chunk_in.h"
#include "pixelwren/common.h"

namespace pwcore::flic {

using Colors = std::array<pw_color, 256>;

// Types 4 and 11: packets of colours into the palette, 6-bit ones widened.
void readColors(ChunkIn& in, bool sixBit, Colors& palette);
// Type 7, the word delta of FLC files.
void readWordDelta(ChunkIn& in, Canvas& canvas);
// Type 12, the line delta of FLI files.
void readByteDelta(ChunkIn& in, Canvas& canvas);
// Type 15: every row of the picture in runs and copies.
void readByteRun(ChunkIn& in, Canvas& canvas);
// Type 16: the picture's rows as they are.
void readLiteral(ChunkIn& in, Canvas& canvas);

}  // namespace pwcore::flic
