// The 16 colours a PCX file without a palette block is shown with.
#pragma once

#include "kit/core/pixelwren.h"

// The header's colours; a one-plane 1-bit file whose first two header colours are the
// same shows black and white instead, as such files mean (many writers leave that
// palette unset, all black or black and then white from entry 8).
void pcxHeaderColors(const PcxHeader& header, ColorTriple out[16]);
