// SPDX-License-Identifier: MIT
// The one byte source that every reader of the core takes its bytes from: memory (read
// in place, never copied), a file of its own, or the caller's read callbacks, the last
// two through a block buffer of the source's own. Reading past the end gives zeros and
// sets a sticky end-of-data flag, and a failed read a sticky failure, which decoders test
// so that a cut-off file is noticed rather than decoded as garbage. Internal to the core.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "image/failure.h"
#include "pixelwren/common.h"

namespace pwcore {

class Source {
public:
    static constexpr size_t kBlock = 64 * 1024;

    Source() = default;
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    void overMemory(const uint8_t* bytes, size_t count);
    // PW_OK, or PW_ERROR_OPEN (PW_ERROR_MEMORY) with the reason in failure.
    pw_result overPath(const char* path, Failure& failure);
    pw_result overCallbacks(const pw_read_callbacks& callbacks, void* user, Failure& failure);
    bool hasInput() const { return kind_ != Kind::none; }

    uint8_t byte() {
        if (next_ == end_ && !refill()) return 0;
        return *next_++;
    }
    uint16_t le16() {
        if (end_ - next_ < 2) return static_cast<uint16_t>(byte() | byte() << 8);
        const uint16_t value = static_cast<uint16_t>(next_[0] | next_[1] << 8);
        next_ += 2;
        return value;
    }
    uint32_t le32() {
        const uint32_t low = le16();
        return low | uint32_t{le16()} << 16;
    }
    // Copies up to count bytes; gives the number copied (fewer only at the end or on failure).
    size_t read(void* dest, size_t count);
    // Copies count bytes; false (the rest of dest zeroed) when they are not all there.
    bool copy(void* dest, size_t count);
    // Reads rows stored one after another, each of count bytes followed by gap bytes that
    // are passed over, into first, first + step, first + 2 * step...; a file's rows go
    // from the file straight to their places, without the block buffer. Gives the rows
    // whose count bytes all came; the row after them gets what came and zeros. A last
    // row's gap may be missing.
    size_t readRows(uint8_t* first, ptrdiff_t step, size_t count, size_t gap, size_t rows);
    void skip(uint64_t count);
    // Goes to an absolute offset: forward by reading on, back only where the input can
    // (memory, a path, callbacks with seek). False when it cannot or the data is shorter.
    bool seek(uint64_t offset);
    bool canRewind() const { return kind_ != Kind::callbacks || callbacks_.seek != nullptr; }
    uint64_t position() const { return consumed_ + static_cast<uint64_t>(next_ - start_); }
    // The whole input's length where it is known (memory, a regular file), else UINT64_MAX.
    uint64_t size() const { return size_; }
    // The bytes from here to the end where the length is known, else UINT64_MAX.
    uint64_t left() const { return size_ == UINT64_MAX ? UINT64_MAX : size_ - std::min(size_, position()); }
    bool ended() const { return ended_; }
    bool failed() const { return failed_; }

    // Makes sure count bytes (at most kBlock) lie in hand without using them; gives how
    // many do (fewer at the end of the data). Readers look at a header this way.
    size_t peek(size_t count);
    // The bytes in hand, for decoders that work through them directly: fill() makes sure
    // one is there (false at the end), current() and available() show them without
    // refilling, take() uses count of them (at most available()).
    bool fill() { return next_ != end_ || refill(); }
    const uint8_t* current() const { return next_; }
    size_t available() const { return static_cast<size_t>(end_ - next_); }
    void take(size_t count) { next_ += count; }

private:
    enum class Kind { none, memory, path, callbacks };
    bool refill();
    // Reads into the block buffer from its `kept` bytes on; gives the bytes read, 0 at the
    // end, and marks failure.
    size_t readMore(size_t kept);
    int64_t rawRead(uint8_t* dest, size_t count);
    size_t readRowsFromFile(uint8_t* first, ptrdiff_t step, size_t count, size_t gap, size_t rows, size_t done);
    bool rawSeek(uint64_t offset);

    Kind kind_ = Kind::none;
    int fd_ = -1;
    pw_read_callbacks callbacks_{};
    void* user_ = nullptr;
    std::unique_ptr<uint8_t[]> block_;
    const uint8_t* memory_ = nullptr;  // a memory input's first byte
    const uint8_t* start_ = nullptr;   // of the bytes in hand
    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint64_t consumed_ = 0;  // input bytes before start_
    uint64_t size_ = UINT64_MAX;
    bool ended_ = false;
    bool failed_ = false;
};

}  // namespace pwcore
