// SPDX-License-Identifier: MIT
// The tool's side of the kit's flic writer: the file, its variant and the checks and
// messages of every frame added. Shared by pwtool flic and convert from a GIF.
#pragma once

#include <string>

#include "kit/core/pixelwren.h"
#include "options.h"

class FlicSink {
public:
    // out: the file, FLI when its name asks for it, each frame shown for delayMs; the
    // first frame sets its size.
    FlicSink(const std::string& out, const Options& o, uint32_t delayMs);
    ~FlicSink();  // leaves no file unless finish() succeeded
    FlicSink(const FlicSink&) = delete;
    FlicSink& operator=(const FlicSink&) = delete;

    // Adds the active buffer's top-left width x height pixels with the table's colours;
    // false, with why (which names no file: the caller names frame), when it cannot.
    bool add(const std::string& frame, int width, int height, const PwColorTable& table, std::string& why);
    // Writes the file: false, with why, when it cannot be.
    bool finish(std::string& why);

private:
    bool begin(int width, int height, std::string& why);

    std::string out_;
    bool fli_;
    bool round_;
    uint32_t delayMs_;
    PwFlicWriter* flic_ = nullptr;
    int width_ = 0, height_ = 0;
    std::string firstFrame_;
};
