// SPDX-License-Identifier: MIT
// The tool's side of the core's flic writer: the file, its variant and the checks and
// messages of every frame added. Shared by pwtool flic and convert from a GIF.
#pragma once

#include <pixelwren/pixelwren.h>

#include <cstdint>
#include <string>

#include "options.h"

// The most frames a flic's header counts.
constexpr uint32_t kFlicMostFrames = 65535;

class FlicSink {
public:
    // out: the file, FLI when its name asks for it, each frame shown for delayMs; the
    // first frame sets its size.
    FlicSink(const std::string& out, const Options& o, uint32_t delayMs);
    ~FlicSink();  // leaves no file unless finish() succeeded
    FlicSink(const FlicSink&) = delete;
    FlicSink& operator=(const FlicSink&) = delete;

    // Adds the indexed image as the next frame, its values and palette as they are; false,
    // with why (which names no file: the caller names frame), when it cannot.
    bool add(const std::string& frame, const pw_image* image, std::string& why);
    // The frame added last shown once more (an empty flic frame); false, with why.
    bool repeat(std::string& why);
    // Writes the file: false, with why, when it cannot be.
    bool finish(std::string& why);

private:
    bool begin(uint32_t width, uint32_t height, std::string& why);

    std::string out_;
    bool fli_;
    bool round_;
    uint32_t delayMs_;
    pw_writer* writer_ = nullptr;
    uint32_t width_ = 0, height_ = 0;
    std::string firstFrame_;
    long rounded_ = 0;  // frames whose colours FLI's 6 bits took the nearest of
    std::string firstRounded_;
};
