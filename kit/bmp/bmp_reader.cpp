/*
 * Hands out bytes from the block in hand, next_ rising as left_ falls, and calls refill() only
 * once left_ is 0. Over a file, refill() overwrites pwState.ioBuffer, so pointers from current()
 * hold only until then; over memory it just marks the end.
 */
#include "bmp_reader.h"

#include <cstring>

BmpReader::BmpReader(const uint8_t* data, size_t count, bool fromFile)
    : data_(data), left_(count), fromFile_(fromFile) {}

BmpReader BmpReader::overFile() {
    BmpReader reader(pwState.ioBuffer, 0, true);
    reader.refill();
    return reader;
}

BmpReader BmpReader::overMemory(const uint8_t* bytes, size_t count) {
    return BmpReader(bytes, count, false);
}

bool BmpReader::refill() {
    // Added before next_ is cleared, so position() stays the same across a refill.
    consumed_ += static_cast<uint32_t>(next_);
    next_ = 0;
    left_ = 0;
    if (!fromFile_ || ended_) {
        ended_ = true;
        return false;
    }
    int32_t got = _lread(pwState.file, pwState.ioBuffer, pwState.ioSize);
    pwState.ioCount = static_cast<uint16_t>(got);
    // A failed _lread gives HFILE_ERROR, -1 here, and ends the data as an empty read does.
    if (got <= 0) {
        ended_ = true;
        return false;
    }
    left_ = static_cast<size_t>(got);
    return true;
}

uint8_t BmpReader::byte() {
    if (left_ == 0 && !refill()) return 0;
    --left_;
    return data_[next_++];
}

uint16_t BmpReader::le16() {
    // A separate statement fixes the order: operands of | may be evaluated either way round.
    uint16_t low = byte();
    return static_cast<uint16_t>(low | (byte() << 8));
}

uint32_t BmpReader::le32() {
    uint32_t low = le16();
    return low | (uint32_t{le16()} << 16);
}

size_t BmpReader::read(uint8_t* dest, size_t count) {
    size_t done = 0;
    while (done < count) {
        if (left_ == 0 && !refill()) break;
        size_t n = count - done < left_ ? count - done : left_;
        std::memcpy(dest + done, data_ + next_, n);
        next_ += n;
        left_ -= n;
        done += n;
    }
    return done;
}

void BmpReader::skip(uint32_t count) {
    while (count > 0) {
        if (left_ == 0 && !refill()) return;
        size_t n = count < left_ ? count : left_;
        next_ += n;
        left_ -= n;
        count -= static_cast<uint32_t>(n);
    }
}

void BmpReader::skipTo(uint32_t offset) {
    // The test also keeps the unsigned difference from wrapping into a huge skip.
    if (offset > position()) skip(offset - position());
}
