// SPDX-License-Identifier: MIT
// Where the GIF writer's output goes in the kit: a temporary file beside the target, which
// replaces the target only when the whole GIF was written. Internal to the kit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gif/gif_output.h"
#include "platform/winapi.h"

class GifSink final : public pwcore::GifOutput {
public:
    GifSink() = default;
    ~GifSink();  // discards the file unless commit() succeeded
    GifSink(const GifSink&) = delete;
    GifSink& operator=(const GifSink&) = delete;

    // Starts the temporary file beside target; false when it cannot be made.
    bool open(const char* target);
    // Writes what is left and puts the file in place; false if anything fell short.
    bool commit();
    // Removes the temporary file; an earlier target stays as it was.
    void discard();

private:
    bool send(const uint8_t* bytes, size_t count) override;
    void flush();
    void write(const uint8_t* bytes, size_t count);

    // What one _lwrite can take: its count is 16 bits.
    static constexpr size_t kBufferSize = 32 * 1024;
    const char* target_ = nullptr;
    HFILE file_ = HFILE_ERROR;
    char tempPath_[4352] = {};
    uint8_t buffer_[kBufferSize];
    size_t used_ = 0;
};
