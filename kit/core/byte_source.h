// SPDX-License-Identifier: MIT
// The codecs' one byte source: a file read front to back in blocks of ioSize bytes
// through the kit's I/O buffer, or bytes that already lie in memory (the I/O buffer with
// flag 4, or a header record). Reading past the end gives zeros and sets a sticky
// end-of-data flag that the decoders test, so that a cut-off file is noticed rather than
// decoded as garbage. Internal to the kit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "little_endian.h"
#include "pixelwren.h"

// Reads up to count bytes of file into dest and records the result in ioCount; gives
// what _lread gave. Every read through the kit's file handle goes through here, but not
// the 8-bit BMP rows read straight into the buffer (kit/bmp/bmp_direct_read.cpp) nor the
// GIF files, which the core's own byte source reads.
int32_t readFileBytes(HFILE file, void* dest, uint32_t count);

class ByteSource {
public:
    // The file from where it stands; the first block is read when the first byte is asked.
    static ByteSource overFile(HFILE file) { return ByteSource(file, file != HFILE_ERROR, nullptr, 0); }
    // count bytes from bytes on (none when bytes is null); nothing is ever read from a file.
    static ByteSource overMemory(const uint8_t* bytes, size_t count) {
        return ByteSource(HFILE_ERROR, false, bytes, bytes ? count : 0);
    }

    uint8_t byte() {
        if (next_ == end_ && !refill()) return 0;
        return *next_++;
    }
    uint16_t le16() {
        if (end_ - next_ < 2) return slowLe16();
        const uint16_t value = loadLe16(next_);
        next_ += 2;
        return value;
    }
    uint32_t le32() {
        if (end_ - next_ < 4) return slowLe32();
        const uint32_t value = loadLe32(next_);
        next_ += 4;
        return value;
    }
    // Copies up to count bytes, refilling on the way; gives the number copied.
    size_t read(void* dest, size_t count);
    // Copies count bytes; false (the rest of dest zeroed) when they are not all there.
    bool copy(void* dest, size_t count);
    // As read(), but while no block is in hand the bytes go from the file straight to
    // dest, so that the I/O buffer keeps what it holds (a picture a caller put there).
    size_t readUnbuffered(void* dest, size_t count);
    // Copies the last count bytes of the data; gives how many came (0 when the data is
    // shorter). Afterwards the data has ended.
    size_t tail(void* dest, size_t count);
    void skip(uint32_t count);
    // Reads on to an absolute offset; an offset already passed is not gone back to.
    void skipTo(uint32_t offset) {
        if (offset > position()) skip(offset - position());
    }
    uint32_t position() const { return consumed_ + static_cast<uint32_t>(next_ - start_); }
    bool ended() const { return ended_; }

    // The block in hand, for decoders that work through it directly. fill() makes sure
    // it has a byte left, reading the next block if need be (false at the end of the
    // data); current() and available() are its unread bytes, without refilling; take()
    // uses count of them (at most available()).
    bool fill() { return next_ != end_ || refill(); }
    const uint8_t* current() const { return next_; }
    size_t available() const { return static_cast<size_t>(end_ - next_); }
    void take(size_t count) { next_ += count; }
    // The file read from; HFILE_ERROR over memory.
    HFILE file() const { return fromFile_ ? file_ : HFILE_ERROR; }

private:
    ByteSource(HFILE file, bool fromFile, const uint8_t* bytes, size_t count)
        : file_(file), fromFile_(fromFile), start_(bytes), next_(bytes), end_(bytes + count) {}
    bool refill();
    uint16_t slowLe16();
    uint32_t slowLe32();

    HFILE file_;
    bool fromFile_;
    bool ended_ = false;
    const uint8_t* start_;  // of the block in hand
    const uint8_t* next_;
    const uint8_t* end_;
    uint32_t consumed_ = 0;  // bytes of the blocks before the one in hand
};
