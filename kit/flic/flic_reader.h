// The flic player's one byte source: the context's file read ahead through the kit's
// I/O buffer, or a flic already placed in that buffer. Reads past the data give 0 and set
// a sticky end flag; inside a sub-chunk, the chunk counter bounds every read, so a decoder
// can never take bytes that belong to the next sub-chunk.
#pragma once

#include <cstdint>

#include "kit/core/pixelwren.h"

class FlicReader {
public:
    // Reads the file from its current position, refilling the I/O buffer as needed.
    static FlicReader overFile(HFILE file);
    // Reads ioBuffer[offset, ioSize); nothing is refilled.
    static FlicReader overMemory(uint16_t offset);

    uint8_t byte() {
        if (!take(1)) return 0;
        if (pos_ == end_ && !refill()) return 0;
        return pwState.ioBuffer[pos_++];
    }
    uint16_t le16() {
        uint16_t low = byte();
        return static_cast<uint16_t>(low | (byte() << 8));
    }
    uint32_t le32() {
        uint32_t low = le16();
        return low | (static_cast<uint32_t>(le16()) << 16);
    }
    // Copies n bytes to out; false (the rest of out zeroed) when they are not all there.
    bool copy(uint8_t* out, uint32_t n);
    void skip(uint32_t n);

    // The chunk counter: bytes still unread in the current sub-chunk. Between begin and
    // end, a read that would take the counter below 0 is refused and leaves it at -1.
    void beginChunk(int32_t size);
    int32_t endChunk();
    int32_t chunkLeft() const { return chunkLeft_; }

    // True once the data has ended or the sub-chunk's end was overrun; decoders stop then.
    bool stopped() const { return ended_ || chunkLeft_ < 0; }
    bool ended() const { return ended_; }
    // Bytes read ahead into the buffer but not used yet.
    uint32_t unread() const { return end_ - pos_; }

private:
    FlicReader(HFILE file, uint32_t pos, uint32_t end) : file_(file), pos_(pos), end_(end) {}
    // Charges n bytes to the chunk counter; false when the sub-chunk cannot give them.
    bool take(uint32_t n) {
        if (!counting_) return true;
        if (chunkLeft_ < 0 || static_cast<uint32_t>(chunkLeft_) < n) {
            chunkLeft_ = -1;
            return false;
        }
        chunkLeft_ -= static_cast<int32_t>(n);
        return true;
    }
    bool refill();

    HFILE file_;  // HFILE_ERROR for the memory source
    uint32_t pos_, end_;
    bool ended_ = false;
    bool counting_ = false;
    int32_t chunkLeft_ = 0;
};
