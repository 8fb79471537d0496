// SPDX-License-Identifier: MIT
// The commands done by the core alone: a still picture read from memory and written by
// the core's writers. Each gives the exit status, or none when the file is one whose
// showing only the program can tell (then the caller runs the program on the bytes).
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
// convert IN OUT of a still with its own values and colours (not --fit).
std::optional<int> convertStill(const Options& o, const std::string& in, const std::string& out, OutputFormat format,
                                const std::vector<uint8_t>& bytes);
// convert IN OUT as the single form does once its arguments are checked (not --fit, OUT
// a file): IN read, then written by the core, or none when the program is to convert it.
std::optional<int> convertFile(const Options& o, const std::string& in, const std::string& out, OutputFormat format);
// thumbnail IN OUT.png of a still.
std::optional<int> thumbnailStill(const Options& o, const std::string& in, const std::string& out,
                                  const std::vector<uint8_t>& bytes);
// convert IN OUT of a flic's frame --frame with its own values and the flic's palette.
std::optional<int> convertFlic(const Options& o, const std::string& in, const std::string& out, OutputFormat format,
                               const std::vector<uint8_t>& bytes);
// convert IN OUT.gif of a flic: every frame, each for its share of the header's speed.
std::optional<int> gifOfFlic(const Options& o, const std::string& in, const std::string& out,
                             const std::vector<uint8_t>& bytes);
// What a flic's header tells the Info box, each 16 bits unsigned as the window keeps
// them (the speed as the header counts it), when the window opens the flic.
struct FlicFacts {
    bool fli;
    int width, height;
    unsigned frames;
    uint32_t speed;
};
std::optional<FlicFacts> flicFacts(const std::vector<uint8_t>& bytes);
// What a still's Info box tells, when the core shows it as the window does.
struct StillFacts {
    const char* format;  // bmp, pcx or png
    int width, height, colors;
};
std::optional<StillFacts> stillFacts(const std::vector<uint8_t>& bytes);
// frames IN OUTPATTERN of a flic; the frames through frame last.
std::optional<int> framesOfFlic(const std::string& in, const std::string& pattern, OutputFormat format, long count,
                                const std::vector<uint8_t>& bytes);
// The name of frame k through the pattern (one integer conversion); empty when too long.
std::string frameName(const std::string& pattern, long k);
