#include "file_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/safe_file.h"

FileWriter::FileWriter(const char* target) : target_(target) {
    tempPath_[0] = 0;
    pwState.file = target ? CreateTempBeside(target, tempPath_, sizeof tempPath_) : HFILE_ERROR;
    ok_ = pwState.file != HFILE_ERROR;
}

FileWriter::~FileWriter() {
    if (!done_ && pwState.file != HFILE_ERROR && tempPath_[0]) DiscardTempFile(pwState.file, tempPath_);
    if (!done_) pwState.file = HFILE_ERROR;
}

// The bytes that the I/O buffer's last two blocks would hold, kept before they go out.
void FileWriter::keepTail(const uint8_t* bytes, size_t count) {
    const size_t wanted = std::min<size_t>(kTail, 2u * pwState.ioSize);
    if (count >= wanted) {
        std::memcpy(tail_, bytes + count - wanted, wanted);
        tailLength_ = wanted;
        return;
    }
    const size_t kept = std::min(tailLength_, wanted - count);
    std::memmove(tail_, tail_ + tailLength_ - kept, kept);
    std::memcpy(tail_ + kept, bytes, count);
    tailLength_ = kept + count;
}

void FileWriter::send(const uint8_t* bytes, size_t count) {
    while (ok_ && count > 0) {
        const size_t n = std::min(count, kBlock);
        keepTail(bytes, n);
        lastResult_ = _lwrite(pwState.file, bytes, static_cast<UINT>(n));
        if (lastResult_ != static_cast<int32_t>(n)) ok_ = false;
        sent_ += n;
        bytes += n;
        count -= n;
    }
}

void FileWriter::flush() {
    send(block_, used_);
    used_ = 0;
}

void FileWriter::put(const void* bytes, size_t count) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    while (ok_ && count > 0) {
        const size_t n = std::min(count, kBlock - used_);
        std::memcpy(block_ + used_, in, n);
        used_ += n;
        in += n;
        count -= n;
        if (used_ == kBlock) flush();
    }
}

void FileWriter::putInPlace(const uint8_t* bytes, size_t count) {
    flush();
    send(bytes, count);
}

uint8_t* FileWriter::room(size_t count) {
    if (kBlock - used_ < count) flush();
    return block_ + used_;
}

void FileWriter::byte(uint8_t value) {
    if (used_ == kBlock) flush();
    block_[used_++] = value;
}

void FileWriter::le16(uint16_t value) {
    byte(static_cast<uint8_t>(value));
    byte(static_cast<uint8_t>(value >> 8));
}

void FileWriter::le32(uint32_t value) {
    le16(static_cast<uint16_t>(value));
    le16(static_cast<uint16_t>(value >> 16));
}

// Written in blocks of ioSize, the I/O buffer would end with the file's last block at its
// start and, after it, the rest of the block before; ioCount would hold the last write's
// result. A file shorter than one block leaves the rest of the buffer as it was.
void FileWriter::leaveIoBufferAsBlocksWould() {
    const size_t size = pwState.ioSize;
    if (size == 0 || sent_ == 0) return;
    const auto last = static_cast<size_t>((sent_ - 1) % size) + 1;  // bytes of the last block
    const size_t before = sent_ > size ? size - last : 0;          // of the block before it
    const uint8_t* end = tail_ + tailLength_;
    std::memcpy(pwState.ioBuffer, end - last, last);
    std::memcpy(pwState.ioBuffer + last, end - last - before, before);
    pwState.ioCount = static_cast<uint16_t>(ok_ ? static_cast<int32_t>(last) : lastResult_);
}

bool FileWriter::commit() {
    if (ok_) flush();
    leaveIoBufferAsBlocksWould();
    done_ = true;
    bool placed = ok_ && CommitTempFile(pwState.file, tempPath_, target_);
    if (!ok_) DiscardTempFile(pwState.file, tempPath_);
    pwState.file = HFILE_ERROR;
    return placed;
}
