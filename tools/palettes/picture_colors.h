// SPDX-License-Identifier: MIT
// Palettes and pictures: the colours of a picture or of an animation's frame, a palette
// read from any file that holds one, and a picture mapped onto a given palette. Through
// the core's C interface alone.
#pragma once

#include "core_picture.h"
#include "palette.h"

namespace palettes {

// Frame `frame` (from 1; a still is frame 1) of the file in bytes, decoded by the core;
// null, with why, when the file has no such frame or the core refuses it.
CoreImage decodeFrame(const std::vector<uint8_t>& bytes, long frame, std::string& why);

// The colours of a picture: an indexed one's whole palette (a flic's 256 entries), a
// true-colour one's colours in the order they first appear, or, past 256 of them, the
// quantizer's 256 (then fitted is set).
bool colorsOf(const pw_image* image, Palette& palette, bool& fitted, std::string& why);

// The palette a file holds, by its name: .pal, .gpl and .act files in their forms, any
// other file a picture whose colours (its first frame's) are the palette.
bool readPaletteFile(const std::string& path, Palette& palette, std::string& why);

// The picture as an indexed one with the palette's entries: each colour that is in the
// palette takes its first entry of that colour, any other colour its nearest (the least
// squared distance in red, green and blue, the first of equals), as the quantizer's
// nearest-colour search picks; inexact gets the number of such other colours.
CoreImage mappedOnto(const pw_image* picture, const Palette& palette, size_t& inexact);

}  // namespace palettes
