// The PCX codec's one byte source: a file read in blocks through the kit's I/O buffer,
// or a whole file that a caller has put in that buffer. Once the bytes run out, ended()
// stays true and every further byte reads as 0.
#pragma once

#include <cstdint>

#include "kit/core/pixelwren.h"

class PcxReader {
public:
    enum class Source { file, memory };
    // From a file, opened on the kit's file handle; or from the I/O buffer, ioSize bytes.
    PcxReader(Source source, const char* name);
    ~PcxReader();  // closes the file
    PcxReader(const PcxReader&) = delete;
    PcxReader& operator=(const PcxReader&) = delete;

    bool opened() const { return opened_; }
    bool ended() const { return ended_; }

    uint8_t byte() {
        if (left_ == 0 && !refill()) return 0;
        --left_;
        return *next_++;
    }
    // The block in hand, for decoders that work through it directly: the unread bytes
    // from here, how many there are (0 once they ran out and no refill was asked for),
    // and the count taken from them.
    const uint8_t* here() const { return next_; }
    uint32_t left() const { return left_; }
    void take(uint32_t count) {
        next_ += count;
        left_ -= count;
    }
    // Brings the next block when the one in hand is used up; false once the data ended.
    bool ready() { return left_ != 0 || refill(); }
    // Copies up to count bytes from the current place; gives how many came.
    uint32_t read(void* dest, uint32_t count);
    // Copies the last count bytes of the file; gives how many came (0 if the file is
    // shorter). Afterwards only the end of the data is left.
    uint32_t tail(uint8_t* dest, uint32_t count);

private:
    bool refill();
    bool fromFile_;
    bool opened_ = false;
    bool ended_ = false;
    const uint8_t* next_ = nullptr;
    uint32_t left_ = 0;
};
