// Refills and block moves of the flic reader.
#include "flic_reader.h"

#include <algorithm>
#include <cstring>

FlicReader FlicReader::overFile(HFILE file) { return FlicReader(file, 0, 0); }

// An offset past ioSize is clamped to it, leaving an empty range; HFILE_ERROR marks a source that
// refill cannot extend.
FlicReader FlicReader::overMemory(uint16_t offset) {
    uint32_t end = pwState.ioSize;
    return FlicReader(HFILE_ERROR, std::min<uint32_t>(offset, end), end);
}

bool FlicReader::refill() {
    if (ended_) return false;
    if (file_ == HFILE_ERROR) {
        ended_ = true;
        return false;
    }
    int32_t got = _lread(file_, pwState.ioBuffer, pwState.ioSize);
    pwState.ioCount = static_cast<uint16_t>(got > 0 ? got : 0);
    // End of file (0) and a failed read (-1) end the data alike; equal positions send later reads
    // back to refill, which then refuses.
    if (got <= 0) {
        ended_ = true;
        pos_ = end_ = 0;
        return false;
    }
    pos_ = 0;
    end_ = static_cast<uint32_t>(got);
    return true;
}

bool FlicReader::copy(uint8_t* out, uint32_t n) {
    uint32_t done = 0;
    // The whole n is charged first: with 5 bytes left in the chunk, a copy of 8 moves nothing and
    // zeroes all 8.
    if (take(n)) {
        while (done < n) {
            if (pos_ == end_ && !refill()) break;
            uint32_t step = std::min(n - done, end_ - pos_);
            std::memcpy(out + done, pwState.ioBuffer + pos_, step);
            pos_ += step;
            done += step;
        }
    }
    if (done < n) std::memset(out + done, 0, n - done);
    return done == n;
}

void FlicReader::skip(uint32_t n) {
    if (!take(n)) return;
    while (n > 0) {
        if (pos_ == end_ && !refill()) return;
        uint32_t step = std::min(n, end_ - pos_);
        pos_ += step;
        n -= step;
    }
}

void FlicReader::beginChunk(int32_t size) {
    chunkLeft_ = size;
    counting_ = true;
}

// The count survives the end of counting, so an overrun's -1 still reaches the caller.
int32_t FlicReader::endChunk() {
    counting_ = false;
    return chunkLeft_;
}
