// SPDX-License-Identifier: MIT
#include "bmp_run_reads.h"

#include <algorithm>
#include <cstring>

#include "platform/scatter_read.h"

BmpRunReads::BmpRunReads(const ByteSource& in)
    : file_(in.file()), here_(file_ == HFILE_ERROR ? -1 : _llseek(file_, 0, 1)), inHand_(in.available()),
      start_(in.current()), next_(in.current()), end_(in.current() + in.available()) {}

// The reads leave the handle's position, the I/O buffer and ioCount alone.
bool BmpRunReads::refill() {
    if (ended_ || !usable()) {
        ended_ = true;
        return false;
    }
    if (!chunk_) chunk_.reset(new uint8_t[kChunk]);
    before_ += static_cast<uint64_t>(end_ - start_);
    const iovec piece{chunk_.get(), kChunk};
    const int64_t got = ReadScatteredAt(file_, &piece, 1, int64_t{here_} + static_cast<int64_t>(read_));
    start_ = next_ = end_ = chunk_.get();
    if (got <= 0) {
        ended_ = true;
        failed_ = got < 0;
        return false;
    }
    end_ += got;
    read_ += static_cast<uint64_t>(got);
    return true;
}

size_t BmpRunReads::read(void* dest, size_t count) {
    auto* out = static_cast<uint8_t*>(dest);
    size_t done = 0;
    while (done < count && fill()) {
        const size_t n = std::min(count - done, available());
        std::memcpy(out + done, next_, n);
        next_ += n;
        done += n;
    }
    return done;
}

// The blocks after the one in hand start where the file stood at the beginning; the
// last one that block reading reads holds the last byte used, or is the file's last
// when the data ended. A short last block leaves the rest of the buffer holding the
// block before it, which for the first block after the one in hand is there already.
void BmpRunReads::leaveAsBlocksWould() const {
    if (!usable()) return;
    const uint64_t used = before_ + static_cast<uint64_t>(next_ - start_);
    const uint64_t reached = ended_ ? read_ : used - std::min<uint64_t>(used, inHand_);
    const uint16_t endCount = failed_ ? 0xFFFF : 0;
    if (reached == 0) {
        if (ended_) pwState.ioCount = endCount;
        return;
    }
    const uint64_t size = pwState.ioSize;
    const LONG here = here_;
    const uint64_t last = (reached - 1) / size * size;
    const uint32_t wanted = static_cast<uint32_t>(std::min(size, read_ - last));
    _llseek(file_, here + static_cast<LONG>(last), 0);
    const int32_t got = _lread(file_, pwState.ioBuffer, static_cast<UINT>(wanted));
    if (got > 0 && static_cast<uint64_t>(got) < size && last >= size) {
        _llseek(file_, here + static_cast<LONG>(last - size) + got, 0);
        _lread(file_, pwState.ioBuffer + got, static_cast<UINT>(size - static_cast<uint64_t>(got)));
    }
    pwState.ioCount = ended_ ? endCount : static_cast<uint16_t>(got);
    _llseek(file_, here + static_cast<LONG>(last) + std::max(got, 0), 0);
}
