// The BMP codec's one byte reader: a file read front to back in blocks of ioSize bytes
// through the kit's I/O buffer, or bytes that already lie in memory. Reading past the
// end gives zeros and sets a sticky end-of-data flag that the decoder tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/core/pixelwren.h"

class BmpReader {
public:
    // The file behind pwState.file; the first block is read at once.
    static BmpReader overFile();
    // count bytes from bytes on; nothing is ever read from a file.
    static BmpReader overMemory(const uint8_t* bytes, size_t count);

    uint8_t byte();
    uint16_t le16();
    uint32_t le32();
    // Copies up to count bytes, refilling on the way; gives the number copied.
    size_t read(uint8_t* dest, size_t count);
    void skip(uint32_t count);
    // Reads on to an absolute offset; an offset already passed is not gone back to.
    void skipTo(uint32_t offset);

    uint32_t position() const { return consumed_ + static_cast<uint32_t>(next_); }
    // Makes sure the block in hand has a byte left, reading the next block if need be;
    // false at the end of the data.
    bool fill() { return left_ > 0 || refill(); }
    // Bytes left in the block in hand, without refilling.
    size_t available() const { return left_; }
    const uint8_t* current() const { return data_ + next_; }
    bool ended() const { return ended_; }

private:
    BmpReader(const uint8_t* data, size_t count, bool fromFile);
    bool refill();

    const uint8_t* data_;
    size_t next_ = 0;
    size_t left_;
    uint32_t consumed_ = 0;  // bytes of the blocks before the one in hand
    bool fromFile_;
    bool ended_ = false;
};
