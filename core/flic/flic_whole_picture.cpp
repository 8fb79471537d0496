// SPDX-License-Identifier: MIT
#include "flic/flic_whole_picture.h"

#include <cstring>

#include "flic/flic_chunk_decoding.h"

namespace pwcore::flic {

namespace {

// The chunk's bytes in memory, every read kept inside them.
class BytesIn {
public:
    explicit BytesIn(const Bytes& data) : data_(data) {}
    // A 0 may be data or the end of it; only stopped() tells the two apart.
    uint8_t byte() { return take(1) ? data_[at_ - 1] : 0; }
    uint16_t le16() {
        if (!take(2)) return 0;
        // take() has already moved at_ past both bytes, so the low one is at at_ - 2: 0x34 0x12
        // gives 0x1234.
        return static_cast<uint16_t>(data_[at_ - 2] | data_[at_ - 1] << 8);
    }
    bool copy(uint8_t* dest, uint64_t count) {
        if (!take(count)) return false;
        std::memcpy(dest, data_.data() + (at_ - count), count);
        return true;
    }
    void skip(uint64_t count) { take(count); }
    bool stopped() const { return stopped_; }

private:
    bool take(uint64_t count) {
        // at_ stays within the size, so this subtraction cannot wrap, as at_ + count could. One
        // refusal is final: smaller reads after it fail too.
        if (stopped_ || count > data_.size() - at_) {
            stopped_ = true;
            return false;
        }
        at_ += count;
        return true;
    }

    const Bytes& data_;
    size_t at_ = 0;
    bool stopped_ = false;
};

// The picture being drawn: rows of width indices, and whether every row came whole.
class WholeTarget {
public:
    WholeTarget(Bytes& pixels, uint16_t width, uint16_t height)
        : pixels_(pixels), width_(width), height_(height), run_(size_t{width} + kRunRowSlack) {}

    int64_t width() const { return width_; }
    int64_t height() const { return height_; }
    RunRow runRow() { return {run_.data(), nullptr, nullptr}; }
    // filled must not exceed the width, or the copy runs past row y. A row that is not whole is
    // still copied, but not counted.
    bool placeRun(int64_t y, int64_t filled, bool whole) {
        std::memcpy(rowAt(y), run_.data(), static_cast<size_t>(filled));
        rows_ += whole;
        return whole;
    }
    // With fewer than n bytes left, nothing is copied and the row goes uncounted.
    void copyRow(BytesIn& in, int64_t y, uint32_t n) { rows_ += in.copy(rowAt(y), n); }
    bool complete() const { return rows_ == height_; }

private:
    uint8_t* rowAt(int64_t y) { return pixels_.data() + static_cast<size_t>(y) * width_; }

    Bytes& pixels_;
    int64_t width_, height_;
    Bytes run_;  // a byte-run row as it is assembled, with the decoders' slack
    int64_t rows_ = 0;
};

}  // namespace

bool drawWholePicture(uint16_t type, const Bytes& data, uint16_t width, uint16_t height, Bytes& out) {
    // Rows are written in place, so out needs its full size first. This overwrites out, so data
    // must be another object; rows never drawn stay 0.
    out.assign(size_t{width} * height, 0);
    BytesIn in(data);
    WholeTarget target(out, width, height);
    if (type == kByteRun) readByteRun(in, target);
    else if (type == kLiteral) readLiteral(in, target);
    else return false;
    // Only whole rows count here, not bytes left over after the last one.
    return target.complete();
}

}  // namespace pwcore::flic
