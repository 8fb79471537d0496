// SPDX-License-Identifier: MIT
// The run data of a BMP file read in large chunks, straight from the file rather than
// through the handle's read-ahead and the I/O buffer's blocks,
// for the core's run decoding; afterwards the I/O buffer, ioCount and the file's
// position are left as reading block by block would have left them. Internal to the kit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kit/core/byte_source.h"

class BmpRunReads {
public:
    // Goes on from where in stands: its bytes in hand first, then the file in chunks.
    explicit BmpRunReads(const ByteSource& in);
    // False when the file's position is not known: in is to be read from instead.
    bool usable() const { return here_ >= 0; }
    BmpRunReads(const BmpRunReads&) = delete;
    BmpRunReads& operator=(const BmpRunReads&) = delete;

    uint8_t byte() {
        if (next_ == end_ && !refill()) return 0;
        return *next_++;
    }
    size_t read(void* dest, size_t count);
    bool ended() const { return ended_; }
    bool fill() { return next_ != end_ || refill(); }
    const uint8_t* current() const { return next_; }
    size_t available() const { return static_cast<size_t>(end_ - next_); }
    void take(size_t count) { next_ += count; }

    // Puts the I/O buffer, ioCount and the file as block reading would have left them
    // after the bytes used so far.
    void leaveAsBlocksWould() const;

private:
    static constexpr size_t kChunk = 64 * 1024;
    bool refill();

    HFILE file_;
    LONG here_;      // the file's position at the beginning, the end of the block in hand
    size_t inHand_;  // bytes of the block in hand where decoding began
    std::unique_ptr<uint8_t[]> chunk_;
    const uint8_t* start_;  // of the chunk in hand
    const uint8_t* next_;
    const uint8_t* end_;
    uint64_t before_ = 0;  // bytes of the chunks before the one in hand
    uint64_t read_ = 0;    // bytes read from the file past the block in hand
    bool ended_ = false, failed_ = false;
};
