// SPDX-License-Identifier: MIT
// A whole-picture chunk that the writer made (byte run or uncompressed) drawn back into
// width x height indices, through the readers' own chunk decoders: the writer keeps its
// first picture so, compressed, for the ring frame at the end. Internal to the core.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flic/flic_encode.h"

namespace pwcore::flic {

// Draws the sub-chunk data of type (kByteRun or kLiteral) into out, sized width x height
// here; false when the type is another or the data does not fill the picture.
bool drawWholePicture(uint16_t type, const Bytes& data, uint16_t width, uint16_t height, Bytes& out);

}  // namespace pwcore::flic
