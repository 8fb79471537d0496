// SPDX-License-Identifier: MIT
// pwtool's command line: the command, its files and its options, checked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "output_format.h"

struct Options {
    std::string command;  // info, convert, frames, thumbnail, flic, palette; --help and --version too
    std::vector<std::string> files;
    int colors = 0;
    bool fit = false;  // --fit, and --colors, which fits as Make does
    bool dither = false;
    long size = 128;   // thumbnail -s
    long frame = 1;
    long count = -1;  // all the frames
    int depth = 24;
    std::optional<OutputFormat> format;
    bool json = false;
    bool quiet = false;
    long delayMs = 70;         // flic --delay; for a GIF's flic, its own delays unless given
    bool delayGiven = false;
    bool roundColors = false;  // flic --round-colors
    long loops = 0;            // convert --loop: a GIF's times to play (0: for ever)
    bool loopGiven = false;
    std::string outputDir;     // convert -o DIR: every file a batch input
    long jobs = 0;             // convert and frames --jobs: workers at once (0: one a core)
    std::string paletteFile;   // convert --palette FILE: the colours to map onto
    bool optimize = false;     // --optimize: PNG outputs at the writer's effort 1
};

extern const char* const kUsageText;

// Reads the command line; gives an error text, or empty. Options may stand anywhere
// after the program's name; after "--" every word is a file.
std::string parseCommandLine(int argc, char** argv, Options& o);
// Tells what is wrong with the command line on one line, then where the help is; gives
// kExitUsage.
int usageError(const std::string& why);
// The same for a word of the command line that names a file: "pwtool: FILE: why."
int usageErrorAbout(const std::string& file, const std::string& why);
// Why --delay is more than the output's delay field holds (FLI's speed in 1/70 s, GIF's
// delay in 1/100 s, each 16 bits), or empty; the limit is named.
std::string delayBeyondField(const Options& o, bool fli, bool gif);
