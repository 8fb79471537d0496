// SPDX-License-Identifier: MIT
// The commands done by the core alone: a picture or a flic read from memory and written
// by the core's writers. Each gives the exit status. A cut-off or damaged file is
// written as far as the core decoded it, with a warning that gives the core's reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "options.h"

struct pw_image;

// Writes the picture to out, a file or standard output ("-"); the exit status.
int writePicture(const pw_image* image, OutputFormat format, const std::string& out);
// Writes bytes made in memory to standard output, after what it holds already.
int writeToStandardOutput(const std::vector<uint8_t>& bytes, const std::string& out);
// convert IN OUT (not --fit) of a still, or of a flic: its frame --frame, or its GIF.
int convertStill(const Options& o, const std::string& in, const std::string& out, OutputFormat format,
                 const std::vector<uint8_t>& bytes);
// convert IN OUT as the single form does once its arguments are checked (not --fit, OUT
// a file): IN read, then written by the core.
int convertFile(const Options& o, const std::string& in, const std::string& out, OutputFormat format);
// thumbnail IN OUT of a still or a flic's first frame, written as format.
int thumbnailStill(const Options& o, const std::string& in, const std::string& out, OutputFormat format,
                   const std::vector<uint8_t>& bytes);
// convert IN OUT of a flic's frame --frame with its own values and the flic's palette.
int convertFlic(const Options& o, const std::string& in, const std::string& out, OutputFormat format,
                const std::vector<uint8_t>& bytes);
// convert IN OUT.gif of a flic: every frame, each for its share of the header's speed.
int gifOfFlic(const Options& o, const std::string& in, const std::string& out, const std::vector<uint8_t>& bytes);
// What a flic's header tells the Info box, each 16 bits unsigned as the window keeps
// them (the speed as the header counts it); none, with why, when the window would not
// open the flic.
struct FlicFacts {
    bool fli;
    int width, height;
    unsigned frames;
    uint32_t speed;
};
std::optional<FlicFacts> flicFacts(const std::vector<uint8_t>& bytes, std::string& why);
// What a still's Info box tells; none, with why, when the window would not show it. A
// partial picture is warned of, naming in.
struct StillFacts {
    const char* format;  // bmp, pcx or png
    int width, height, colors;
};
std::optional<StillFacts> stillFacts(const std::string& in, const std::vector<uint8_t>& bytes, std::string& why);
// frames IN OUTPATTERN of a flic (in: as messages name it); its first count frames
// (all when below 0), fewer with a warning when the file ends sooner. The frames are
// encoded and saved on workers threads (1: the calling thread alone), giving the files
// and messages one thread gives.
int framesOfFlic(const std::string& in, const std::string& pattern, OutputFormat format, long count,
                 unsigned workers, const std::vector<uint8_t>& bytes);
// The name of frame k through the pattern (one integer conversion); empty when too long.
std::string frameName(const std::string& pattern, long k);
