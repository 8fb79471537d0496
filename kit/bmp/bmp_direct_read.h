// SPDX-License-Identifier: MIT
// An uncompressed 8-bit BMP whose stored rows show whole goes from the file straight
// into the buffer rows, in one vectored read, so that no byte passes through the I/O
// buffer. Internal to the kit.
#pragma once

#include "bmp_layout.h"
#include "kit/core/placement.h"

// Draws the visible rows of the 8-bit picture whose pixel data begins at in's position,
// and leaves the I/O buffer, ioCount and the line buffer as reading block by block
// would. False when this way does not fit the picture (its rows cut at the sides, the
// data in memory or all in the block in hand) or the file is shorter than the rows;
// drawing block by block then gives the same picture as if this had never been tried.
bool drawRowsDirect(ByteSource& in, const BmpLayout& layout, const Placement& visible);

#ifdef PW_KIT_TEST_BUILD
// For the tests that set this way against the block-by-block one, in the kit built for
// them only: turns it off or on, and how many pictures it has drawn so far.
void useDirectRowReads(bool on);
int directRowReadsDone();
#endif
