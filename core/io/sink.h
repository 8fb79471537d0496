// SPDX-License-Identifier: MIT
// The one writer that every encoder of the core writes through: to a path, saved
// safely (a new file beside the target, renamed over it only when every byte was
// written; a failure or an abandon leaves no file and any earlier one as it was), to
// memory, or to the caller's write callback. Bytes gather in a block and leave in large
// writes. A failed write is sticky: every later one fails, and commit() reports it.
// Internal to the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/failure.h"
#include "pixelwren/common.h"

namespace pwcore {

class Sink {
public:
    static constexpr size_t kBlock = 256 * 1024;

    Sink() = default;
    ~Sink() { abandon(); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    // Makes the temporary file beside path now, so that a target that cannot be
    // written is refused before any work: PW_OK or PW_ERROR_OPEN with the reason.
    pw_result toPath(const char* path, Failure& failure);
    void toMemory() { kind_ = Kind::memory; }
    void toCallback(pw_write_fn callback, void* user) {
        kind_ = Kind::callback;
        write_ = callback;
        user_ = user;
    }
    bool hasOutput() const { return kind_ != Kind::none; }
    bool isMemory() const { return kind_ == Kind::memory; }
    // A path or memory: what is written shows nowhere before commit(), so an encoder may
    // write as it goes.
    bool holdsUntilCommit() const { return kind_ == Kind::path || kind_ == Kind::memory; }

    bool write(const void* data, size_t count);
    bool byte(uint8_t value) { return write(&value, 1); }
    bool le16(uint16_t value) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
        return write(bytes, 2);
    }
    bool le32(uint32_t value) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        return write(bytes, 4);
    }
    bool failed() const { return failed_; }
    // Whether bytes already written can be written over: a path's file (the temporary
    // one, before commit) or memory; a callback's bytes are gone.
    bool canPatch() const { return kind_ == Kind::path || kind_ == Kind::memory; }
    // Writes count bytes over those at offset, which must all have been written; false
    // when they were not, the output cannot patch, or writing fails (sticky, as write's).
    bool patch(uint64_t offset, const void* data, size_t count);

    // Sends what is gathered and puts the file in place: PW_OK or PW_ERROR_WRITE.
    pw_result commit(Failure& failure);
    // Drops everything; a temporary file is removed. Also what the destructor does.
    void abandon();
    // A committed memory output.
    const std::vector<uint8_t>& memory() const { return memory_; }

private:
    enum class Kind { none, path, memory, callback };
    bool flush();

    Kind kind_ = Kind::none;
    int fd_ = -1;
    std::string target_;  // the file that the temporary one replaces
    std::string temp_;    // its name, when it has one ("" for an unnamed file)
    pw_write_fn write_ = nullptr;
    void* user_ = nullptr;
    std::vector<uint8_t> block_;
    std::vector<uint8_t> memory_;
    uint64_t written_ = 0;  // bytes given to write() so far
    bool failed_ = false;
    int error_ = 0;  // errno of the failed write
};

}  // namespace pwcore
