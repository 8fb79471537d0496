// Where giflib's output goes: a temporary file beside the target, which replaces the
// target only when the whole GIF was written, or for a while a block of memory, so that
// a frame can be encoded more than one way and only the smallest kept. Internal to the kit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/winapi.h"

// Bytes gathered in memory, up to a capacity fixed when they are made.
struct GifBytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    size_t capacity = 0;

    bool reserve(size_t bytes);  // false when the memory cannot be had
};

class GifSink {
public:
    GifSink() = default;
    ~GifSink();  // discards the file unless commit() succeeded
    GifSink(const GifSink&) = delete;
    GifSink& operator=(const GifSink&) = delete;

    // Starts the temporary file beside target; false when it cannot be made.
    bool open(const char* target);
    bool ok() const { return ok_; }
    // Bytes to the current destination; a write that falls short, or more than a
    // capture holds, makes ok() false for good.
    void put(const uint8_t* bytes, size_t count);
    // Sends what follows to bytes (emptied first), or with nullptr to the file again.
    void captureInto(GifBytes* bytes);
    // Writes what is left and puts the file in place; false if anything fell short.
    bool commit();
    // Removes the temporary file; an earlier target stays as it was.
    void discard();

private:
    void flush();
    void write(const uint8_t* bytes, size_t count);

    // What one _lwrite can take: its count is 16 bits.
    static constexpr size_t kBufferSize = 32 * 1024;
    const char* target_ = nullptr;
    HFILE file_ = HFILE_ERROR;
    char tempPath_[4352] = {};
    uint8_t buffer_[kBufferSize];
    size_t used_ = 0;
    GifBytes* capture_ = nullptr;
    bool ok_ = false;
};
