#include "file_writer.h"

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

void FileWriter::flush() {
    if (used_ == 0) return;
    int32_t written = _lwrite(pwState.file, pwState.ioBuffer, static_cast<UINT>(used_));
    pwState.ioCount = static_cast<uint16_t>(written);
    if (written != static_cast<int32_t>(used_)) ok_ = false;
    used_ = 0;
}

void FileWriter::put(const void* bytes, size_t count) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    while (ok_ && count > 0) {
        size_t room = pwState.ioSize - used_;
        size_t n = count < room ? count : room;
        std::memcpy(pwState.ioBuffer + used_, in, n);
        used_ += n;
        in += n;
        count -= n;
        if (used_ == pwState.ioSize) flush();
    }
}

void FileWriter::byte(uint8_t value) {
    if (used_ == pwState.ioSize) flush();
    if (ok_) pwState.ioBuffer[used_++] = value;
}

void FileWriter::le16(uint16_t value) {
    byte(static_cast<uint8_t>(value));
    byte(static_cast<uint8_t>(value >> 8));
}

void FileWriter::le32(uint32_t value) {
    le16(static_cast<uint16_t>(value));
    le16(static_cast<uint16_t>(value >> 16));
}

bool FileWriter::commit() {
    if (ok_) flush();
    done_ = true;
    bool placed = ok_ && CommitTempFile(pwState.file, tempPath_, target_);
    if (!ok_) DiscardTempFile(pwState.file, tempPath_);
    pwState.file = HFILE_ERROR;
    return placed;
}
