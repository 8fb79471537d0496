// SPDX-License-Identifier: MIT
// Reading back the GIFs the kit writes: their frames as Pillow and ffmpeg show them, and
// the images as giflib's reader lays them out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pwtest {

using Rgb = std::vector<uint8_t>;  // top row first, three bytes a pixel

// Every frame as Pillow composes it (ImageSequence, convert('RGB')), with its duration.
struct PillowGif {
    bool ok = false;  // false when Pillow refused the file
    int width = 0, height = 0;
    int loop = -1;  // info['loop'], -1 when the file has none
    std::vector<Rgb> frames;
    std::vector<int> durations;  // milliseconds
};
PillowGif pillowGif(const std::string& path);

// Every frame as ffmpeg composes it.
std::vector<Rgb> ffmpegGifFrames(const std::string& path, int width, int height);

// One image of the file, with its graphics control extension.
struct GifImageLayout {
    int left, top, width, height;
    bool localTable;
    int delay;        // hundredths of a second; -1 without a control extension
    int transparent;  // -1 for none
};
struct GifLayout {
    bool ok = false;
    bool loopsForever = false;  // a NETSCAPE2.0 extension with a repeat count of 0
    std::vector<GifImageLayout> images;
};
GifLayout gifLayout(const std::string& path);

}  // namespace pwtest
