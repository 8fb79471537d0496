// SPDX-License-Identifier: MIT
// A GIF as pwtool's input: its facts for info, a frame as a still, its frames through a
// pattern, and its frames again as a GIF; each frame composed on the screen by the core's
// reader, as viewers show it. Over the core's C interface alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core_picture.h"
#include "options.h"

bool isGifBytes(const std::vector<uint8_t>& bytes);

// Times a GIF plays, as its loop extension tells: 0 for ever, 1 when it has none.
uint32_t gifLoops(const std::vector<uint8_t>& bytes);

// A delay as a GIF holds it: the nearest hundredth of a second, in ms.
uint32_t gifDelayMs(long ms);

// info of a GIF: its title, screen, frames, loop count and total time (or, with json,
// one object); false, with why, when the core does not read it.
bool gifInfo(const std::string& file, bool json, const std::vector<uint8_t>& bytes, std::string& shown,
             std::string& why);

// info of a file that is a GIF, as gifInfo; of one whose first bytes are no format read,
// false with why naming them all; none for any other file.
std::optional<bool> gifOrUnknownInfo(const std::string& file, bool json, const std::vector<uint8_t>& bytes,
                                     std::string& shown, std::string& why);

// Frame number (from 1) of the GIF, composed; null, with why, when it cannot be had.
CoreImage gifFrame(const std::vector<uint8_t>& bytes, long number, std::string& why);

// convert IN.gif OUT: frame --frame as BMP, PCX or PNG, or every frame as a GIF at their
// delays (or --delay) and --loop.
int convertGif(const Options& o, const std::string& in, const std::string& out, OutputFormat format,
               const std::vector<uint8_t>& bytes);

// A picture as a GIF of one frame, at --delay and --loop.
int gifOfPicture(const Options& o, const pw_image* image, const std::string& out);

constexpr const char* kGifHoldsEveryFrame = "--frame does not apply to a GIF's GIF, which holds every frame";

// frames IN.gif OUTPATTERN: the frames through frame count (all when negative).
int framesOfGif(const std::string& in, const std::string& pattern, OutputFormat format, long count,
                const std::vector<uint8_t>& bytes);
