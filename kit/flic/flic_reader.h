// SPDX-License-Identifier: MIT
// The flic player's reader: the kit's byte source over the context's file or over a flic
// already placed in the I/O buffer, with a sub-chunk counter on top. Reads past the data
// give 0 and set the source's sticky end flag; inside a sub-chunk, the counter bounds
// every read, so a decoder can never take bytes that belong to the next sub-chunk.
#pragma once

#include <cstdint>
#include <cstring>

#include "kit/core/byte_source.h"

class FlicReader {
public:
    // Reads the file from its current position, refilling the I/O buffer as needed.
    static FlicReader overFile(HFILE file) { return FlicReader(ByteSource::overFile(file)); }
    // Reads ioBuffer[offset, ioSize); nothing is refilled.
    static FlicReader overMemory(uint16_t offset) {
        const uint16_t from = offset < pwState.ioSize ? offset : pwState.ioSize;
        return FlicReader(ByteSource::overMemory(pwState.ioBuffer + from, pwState.ioSize - from));
    }

    uint8_t byte() { return take(1) ? source_.byte() : 0; }
    uint16_t le16() {
        uint16_t low = byte();
        return static_cast<uint16_t>(low | (byte() << 8));
    }
    uint32_t le32() {
        uint32_t low = le16();
        return low | (static_cast<uint32_t>(le16()) << 16);
    }
    // Copies n bytes to out; false (the rest of out zeroed) when they are not all there.
    bool copy(uint8_t* out, uint32_t n) {
        if (take(n)) return source_.copy(out, n);
        std::memset(out, 0, n);
        return false;
    }
    void skip(uint32_t n) {
        if (take(n)) source_.skip(n);
    }

    // The chunk counter: bytes still unread in the current sub-chunk. Between begin and
    // end, a read that would take the counter below 0 is refused and leaves it at -1.
    void beginChunk(int32_t size) {
        chunkLeft_ = size;
        counting_ = true;
    }
    int32_t endChunk() {
        counting_ = false;
        return chunkLeft_;
    }

    // True once the data has ended or the sub-chunk's end was overrun; decoders stop then.
    bool stopped() const { return source_.ended() || chunkLeft_ < 0; }
    bool ended() const { return source_.ended(); }
    // Bytes read ahead into the buffer but not used yet.
    uint32_t unread() const { return static_cast<uint32_t>(source_.available()); }

private:
    explicit FlicReader(ByteSource source) : source_(source) {}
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

    ByteSource source_;
    bool counting_ = false;
    int32_t chunkLeft_ = 0;
};
