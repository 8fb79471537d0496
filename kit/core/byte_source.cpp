// SPDX-License-Identifier: MIT
// Refills and block moves of the byte source, and the read through the kit's file handle.
#include "byte_source.h"

#include <cstring>

int32_t readFileBytes(HFILE file, void* dest, uint32_t count) {
    const int32_t got = _lread(file, dest, count);
    // ioCount holds the result of the last read as it came, cut to 16 bits: a failed
    // read (-1) leaves 0xFFFF, so that it stays apart from a read at the end (0).
    pwState.ioCount = static_cast<uint16_t>(got);
    return got;
}

bool ByteSource::refill() {
    if (ended_ || !fromFile_) {
        ended_ = true;
        return false;
    }
    consumed_ += static_cast<uint32_t>(end_ - start_);
    start_ = next_ = end_ = pwState.ioBuffer;
    const int32_t got = readFileBytes(file_, pwState.ioBuffer, pwState.ioSize);
    if (got <= 0) {
        ended_ = true;
        return false;
    }
    end_ += got;
    return true;
}

uint16_t ByteSource::slowLe16() {
    const uint16_t low = byte();
    return static_cast<uint16_t>(low | (byte() << 8));
}

uint32_t ByteSource::slowLe32() {
    const uint32_t low = slowLe16();
    return low | (uint32_t{slowLe16()} << 16);
}

size_t ByteSource::read(void* dest, size_t count) {
    auto* out = static_cast<uint8_t*>(dest);
    size_t done = 0;
    while (done < count && fill()) {
        const size_t n = count - done < available() ? count - done : available();
        std::memcpy(out + done, next_, n);
        next_ += n;
        done += n;
    }
    return done;
}

bool ByteSource::copy(void* dest, size_t count) {
    const size_t done = read(dest, count);
    if (done < count) std::memset(static_cast<uint8_t*>(dest) + done, 0, count - done);
    return done == count;
}

size_t ByteSource::readUnbuffered(void* dest, size_t count) {
    if (!fromFile_ || next_ != end_ || ended_) return read(dest, count);
    const int32_t got = readFileBytes(file_, dest, static_cast<uint32_t>(count));
    if (got <= 0) {
        ended_ = true;
        return 0;
    }
    consumed_ += static_cast<uint32_t>(got);
    return static_cast<size_t>(got);
}

size_t ByteSource::tail(void* dest, size_t count) {
    ended_ = true;
    next_ = end_;
    if (!fromFile_) {
        // In memory the whole data is the block in hand.
        if (static_cast<size_t>(end_ - start_) < count) return 0;
        std::memcpy(dest, end_ - count, count);
        return count;
    }
    if (_llseek(file_, -static_cast<LONG>(count), 2) < 0) return 0;
    const int32_t got = readFileBytes(file_, dest, static_cast<uint32_t>(count));
    return got > 0 ? static_cast<size_t>(got) : 0;
}

void ByteSource::skip(uint32_t count) {
    while (count > 0 && fill()) {
        const size_t n = count < available() ? count : available();
        next_ += n;
        count -= static_cast<uint32_t>(n);
    }
}
