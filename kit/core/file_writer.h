// The writers' one way to a file: bytes are gathered in blocks of 60 KiB and written
// through the kit's file handle into a temporary file beside the target, which replaces
// the target only when every byte was written. Internal to the kit.
//
// The file's bytes are those of writing it through the kit's I/O buffer in blocks of
// ioSize, and the I/O buffer and ioCount end as that way leaves them; the larger blocks
// spare a copy of every byte and most calls. (The handle still gathers what it is given
// into writes of 64 KiB at 64 KiB offsets: unaligned writes of the same bytes made a
// save of 770 KiB take twice as long on ext4 here.)
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixelwren.h"

class FileWriter {
public:
    // Whole blocks of the I/O buffer, and below the 16-bit count of a write.
    static constexpr size_t kBlock = 15 * kPwIoSize;

    // Starts the temporary file; ok() is false when it cannot be made.
    explicit FileWriter(const char* target);
    ~FileWriter();  // discards the file unless commit() succeeded
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    bool ok() const { return ok_; }
    void put(const void* bytes, size_t count);
    void byte(uint8_t value);
    void le16(uint16_t value);
    void le32(uint32_t value);
    // Bytes that stay where they are until commit(), such as the buffer's rows, are
    // handed over as they lie, without a copy into the writer's block.
    void putInPlace(const uint8_t* bytes, size_t count);
    // Room for count (at most kBlock) bytes to be made in place; used(n) keeps n of them.
    uint8_t* room(size_t count);
    void used(size_t count) { used_ += count; }
    // Writes what is left and puts the file in place; false if any write fell short.
    bool commit();

private:
    void flush();
    void send(const uint8_t* bytes, size_t count);
    void keepTail(const uint8_t* bytes, size_t count);
    void leaveIoBufferAsBlocksWould();

    const char* target_;
    char tempPath_[4352];
    size_t used_ = 0;
    uint64_t sent_ = 0;      // bytes handed to the system so far
    int32_t lastResult_ = 0; // what the last write gave
    bool ok_ = false;
    bool done_ = false;
    // The file's last bytes, as many as two blocks of the I/O buffer hold (ioSize is
    // 16 bits).
    static constexpr size_t kTail = 2 * 65536;
    uint8_t tail_[kTail];
    size_t tailLength_ = 0;
    uint8_t block_[kBlock];
};
