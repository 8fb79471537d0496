// The writers' one way to a file: bytes are gathered in the kit's I/O buffer and
// written through the kit's file handle into a temporary file beside the target, which
// replaces the target only when every byte was written. Internal to the kit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixelwren.h"

class FileWriter {
public:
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
    // Writes what is left and puts the file in place; false if any write fell short.
    bool commit();

private:
    void flush();
    const char* target_;
    char tempPath_[4352];
    size_t used_ = 0;
    bool ok_ = false;
    bool done_ = false;
};
