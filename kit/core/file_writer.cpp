// SPDX-License-Identifier: MIT
#include "file_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/large_write.h"
#include "platform/safe_file.h"

namespace {

// Bytes made in place may run past a full block; what runs over starts the next one.
uint8_t block_[FileWriter::kBlock + FileWriter::kRoom];
// The file's last bytes, as many as two blocks of the I/O buffer hold (ioSize is 16 bits).
constexpr size_t kTail = 2 * 65536;
uint8_t tail_[kTail];

}  // namespace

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
    if (!ok_ || count == 0) return;
    keepTail(bytes, count);
    const int64_t written = WriteLarge(pwState.file, bytes, count);
    lastResult_ = written < 0 ? -1 : 0;
    if (written != static_cast<int64_t>(count)) ok_ = false;
    sent_ += count;
}

void FileWriter::flush() {
    send(block_, used_);
    used_ = 0;
}

// Every block but the last goes out whole, so each write starts at a multiple of kBlock.
void FileWriter::sendFullBlock() {
    send(block_, kBlock);
    used_ -= kBlock;
    std::memmove(block_, block_ + kBlock, used_);
}

void FileWriter::put(const void* bytes, size_t count) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    while (ok_ && count > 0) {
        const size_t n = std::min(count, kBlock - used_);
        std::memcpy(block_ + used_, in, n);
        used_ += n;
        in += n;
        count -= n;
        if (used_ == kBlock) sendFullBlock();
    }
}

// used_ stays below kBlock between calls, so kRoom bytes are always free after it.
uint8_t* FileWriter::room() { return block_ + used_; }

void FileWriter::used(size_t count) {
    used_ += count;
    if (used_ >= kBlock) sendFullBlock();
}

void FileWriter::byte(uint8_t value) {
    block_[used_++] = value;
    if (used_ == kBlock) sendFullBlock();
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
