// SPDX-License-Identifier: MIT
// The writers' one way to a file: bytes are gathered in blocks of 256 KiB and written
// through the kit's file handle into a temporary file beside the target, which replaces
// the target only when every byte was written. Internal to the kit.
//
// The file's bytes are those of writing it through the kit's I/O buffer in blocks of
// ioSize, and the I/O buffer and ioCount end as that way leaves them; the larger blocks
// spare a copy of every byte and most calls, and the system takes them faster (see
// platform/large_write.h). They go out whole, at offsets that are multiples of their
// size: unaligned writes of the same bytes made a save take twice as long on ext4 here.
// One file is written at a time, as the kit has one file handle: the block and the
// tail below are the kit's, not each writer's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixelwren.h"

class FileWriter {
public:
    static constexpr size_t kBlock = 256 * 1024;
    // The most that room() gives: the longest PCX line's encoding.
    static constexpr size_t kRoom = 2 * 32768 + 8;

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
    // Room for kRoom bytes to be made in place; used(n) keeps n of them.
    uint8_t* room();
    void used(size_t count);
    // Writes what is left and puts the file in place; false if any write fell short.
    bool commit();

private:
    void flush();
    void sendFullBlock();
    void send(const uint8_t* bytes, size_t count);
    void keepTail(const uint8_t* bytes, size_t count);
    void leaveIoBufferAsBlocksWould();

    const char* target_;
    char tempPath_[4352];
    size_t used_ = 0;
    uint64_t sent_ = 0;      // bytes handed to the system so far
    int32_t lastResult_ = 0;  // -1 once a write failed
    bool ok_ = false;
    bool done_ = false;
    size_t tailLength_ = 0;
};
