// SPDX-License-Identifier: MIT
#include "bmp_direct_read.h"

#include <cstring>

#include "platform/scatter_read.h"

namespace {

#ifdef PW_KIT_TEST_BUILD
bool directReads = true;
int picturesDrawn = 0;
#else
constexpr bool directReads = true;
#endif

// The 0 to 3 bytes that pad each stored row go here, not into the buffer.
uint8_t dropped[4];

// The places one read fills, gathered a batch at a time; a place that continues the one
// before (rows as wide as the buffer's stride) joins it.
class RowReads {
public:
    RowReads(HFILE file, uint64_t offset) : file_(file), offset_(offset) {}

    void add(void* at, size_t count) {
        if (count == 0) return;
        if (used_ > 0 && static_cast<uint8_t*>(pieces_[used_ - 1].iov_base) + pieces_[used_ - 1].iov_len == at) {
            pieces_[used_ - 1].iov_len += count;
        } else {
            if (used_ == kBatch) flush();
            pieces_[used_++] = {at, count};
        }
        wanted_ += count;
    }
    // Reads what is gathered; false once any read fell short.
    bool flush() {
        if (ok_ && used_ > 0) ok_ = ReadScatteredAt(file_, pieces_, used_, static_cast<int64_t>(offset_)) ==
                                    static_cast<int64_t>(wanted_);
        offset_ += wanted_;
        used_ = 0;
        wanted_ = 0;
        return ok_;
    }

private:
    static constexpr size_t kBatch = 256;
    HFILE file_;
    uint64_t offset_;
    iovec pieces_[kBatch];
    size_t used_ = 0;
    uint64_t wanted_ = 0;
    bool ok_ = true;
};

// Reading block by block, the lowest visible row goes through the line buffer unless
// it lies whole in one block.
bool lowestRowThroughLineBuffer(uint64_t start, uint32_t padded) {
    const uint64_t into = start % pwState.ioSize;
    return into == 0 || into + padded > pwState.ioSize;
}

// The I/O buffer gets the block that reading block by block reads last, the one with
// the top row's last byte, and ioCount its count. A last block short of ioSize leaves
// the rest of the I/O buffer holding the block before it.
void readLastBlock(HFILE file, uint64_t end) {
    const uint64_t size = pwState.ioSize;
    const uint64_t last = (end - 1) / size * size;
    const iovec block{pwState.ioBuffer, size};
    const int64_t got = ReadScatteredAt(file, &block, 1, static_cast<int64_t>(last));
    pwState.ioCount = static_cast<uint16_t>(got);
    if (got <= 0 || static_cast<uint64_t>(got) >= size || last == 0) return;
    const iovec rest{pwState.ioBuffer + got, size - static_cast<uint64_t>(got)};
    ReadScatteredAt(file, &rest, 1, static_cast<int64_t>(last - size) + got);
}

}  // namespace

#ifdef PW_KIT_TEST_BUILD
void useDirectRowReads(bool on) { directReads = on; }
int directRowReadsDone() { return picturesDrawn; }
#endif

bool drawRowsDirect(ByteSource& in, const BmpLayout& layout, const Placement& v) {
    const HFILE file = in.file();
    const auto width = static_cast<uint32_t>(layout.width);
    if (!directReads || file == HFILE_ERROR || layout.bitsPerPixel != 8 || v.firstColumn != 0 ||
        static_cast<uint32_t>(v.columns()) != width || pwState.ioSize == 0)
        return false;
    const uint32_t padded = bmpPaddedRow(width);
    // Rows are stored bottom row first, and the buffer's rows lie bottom row first too.
    const uint64_t start = in.position() + uint64_t{static_cast<uint32_t>(layout.height - v.endRow)} * padded;
    const uint64_t end = start + uint64_t{static_cast<uint32_t>(v.rows())} * padded;
    if (end <= in.position() + in.available()) return false;  // as quick from the block in hand

    uint8_t* out = pwBufferRow(v.y + v.endRow - 1) + static_cast<uint32_t>(v.left());
    uint8_t* const lowest = out;
    const bool lineBufferToo = lowestRowThroughLineBuffer(start, padded);
    RowReads reads(file, start);
    for (int32_t row = 0; row < v.rows(); ++row, out += pwState.stride) {
        reads.add(out, width);
        reads.add(row == 0 && lineBufferToo ? pwState.lineBuffer + width : dropped, padded - width);
    }
    if (!reads.flush()) return false;
    if (lineBufferToo) std::memcpy(pwState.lineBuffer, lowest, width);
    readLastBlock(file, end);
#ifdef PW_KIT_TEST_BUILD
    ++picturesDrawn;
#endif
    return true;
}
