// SPDX-License-Identifier: MIT
// Where giflib's output goes while an animation is written: on to the writer's own
// destination (the core's sink, the kit's file), or for a while a block of memory, so that
// a frame can be encoded more than one way and only the smallest kept. Internal to the
// core (the kit's GIF writer shares it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pwcore {

// Bytes gathered in memory, up to a capacity fixed when they are made.
struct GifBytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    size_t capacity = 0;

    bool reserve(size_t bytes);  // false when the memory cannot be had
};

class GifOutput {
public:
    bool ok() const { return ok_; }
    // Bytes to the current destination; a send that fails, or more than a capture
    // holds, makes ok() false for good.
    void put(const uint8_t* bytes, size_t count);
    // Sends what follows to bytes (emptied first), or with nullptr to the destination again.
    void captureInto(GifBytes* bytes);

protected:
    ~GifOutput() = default;
    // Takes the bytes on to the destination: false when they cannot all go.
    virtual bool send(const uint8_t* bytes, size_t count) = 0;

    bool ok_ = false;

private:
    GifBytes* capture_ = nullptr;
};

}  // namespace pwcore
