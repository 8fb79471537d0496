// SPDX-License-Identifier: MIT
// The sub-chunk decoders of deep-colour flics, which draw the file's own pixel bytes
// into a DeepCanvas. Each keeps its reads inside its chunk and stops once one cannot be
// had (the ChunkIn is then stopped), keeping what it drew. Internal to the core.
#pragma once

#include "flic/flic_chunk_in.h"
#include "flic/flic_deep_canvas.h"

namespace pwcore::flic {

// Types 7 and 27: line words (a negative one skips that many lines, else it counts the
// packets of a line), packets of a skip in pixels and k pixels copied or one repeated.
void readPixelDelta(ChunkIn& in, DeepCanvas& canvas);
// Type 15 (runs of bytes over each row's bytes) and type 25 (runs of pixels): each row a
// packet count, which the width makes needless, then runs of one unit repeated (a
// positive count) or units copied (a negative one).
void readRuns(ChunkIn& in, DeepCanvas& canvas, bool ofPixels);
// Types 16 and 26: the rows as they are, each of an odd width followed by one pixel more.
void readPixelLiteral(ChunkIn& in, DeepCanvas& canvas);

}  // namespace pwcore::flic
