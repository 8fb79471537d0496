// SPDX-License-Identifier: MIT
#include "source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace pwcore {

// Feeds decoders one stream of bytes from memory, an open file or the caller's callbacks. One of
// the over functions picks the input first; the reading calls then work on a window where start_
// to end_ is in hand, next_ is the next unread byte and consumed_ is the stream offset of start_.
// Refilling, peeking, bulk row reads and seeking must move these together, or positions go wrong.
// A failed read sets failed_, which stops further refills and seeks.
Source::~Source() {
    if (fd_ >= 0) ::close(fd_);
}

// The whole input is the window from the start, uncopied, so nothing is ever refilled. Null bytes
// make an empty input whatever count says.
void Source::overMemory(const uint8_t* bytes, size_t count) {
    kind_ = Kind::memory;
    memory_ = bytes;
    start_ = next_ = bytes;
    end_ = bytes ? bytes + count : bytes;
    size_ = bytes ? count : 0;
}

// kind_ is set last, so after an early return the source still reads as having no input; the
// destructor closes a descriptor already opened.
pw_result Source::overPath(const char* path, Failure& failure) {
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return failure.set(PW_ERROR_OPEN, "cannot open %s: %s", path, std::strerror(errno));
    struct stat info;
    const bool known = ::fstat(fd_, &info) == 0;
    // Opening a folder for reading succeeds on Linux, and only a later read would fail, so it is
    // refused here.
    if (known && S_ISDIR(info.st_mode)) return failure.set(PW_ERROR_OPEN, "cannot read %s: it is a folder", path);
    // Only a regular file has a length known beforehand; a pipe or device leaves size_ alone.
    if (known && S_ISREG(info.st_mode)) size_ = static_cast<uint64_t>(info.st_size);
    block_.reset(new (std::nothrow) uint8_t[kBlock]);
    if (!block_) return failure.set(PW_ERROR_MEMORY, "no memory for a read buffer");
    kind_ = Kind::path;
    start_ = next_ = end_ = block_.get();
    return PW_OK;
}

pw_result Source::overCallbacks(const pw_read_callbacks& callbacks, void* user, Failure& failure) {
    if (!callbacks.read) return failure.set(PW_ERROR_ARGUMENT, "the read callbacks have no read function");
    block_.reset(new (std::nothrow) uint8_t[kBlock]);
    if (!block_) return failure.set(PW_ERROR_MEMORY, "no memory for a read buffer");
    kind_ = Kind::callbacks;
    callbacks_ = callbacks;
    user_ = user;
    start_ = next_ = end_ = block_.get();
    return PW_OK;
}

int64_t Source::rawRead(uint8_t* dest, size_t count) {
    if (kind_ == Kind::callbacks) {
        const int64_t got = callbacks_.read(user_, dest, count);
        // A callback claiming more bytes than it was asked for counts as a failure, since end_
        // would otherwise pass the end of the block.
        return got > static_cast<int64_t>(count) ? -1 : got;
    }
    for (;;) {
        const ssize_t got = ::read(fd_, dest, count);
        if (got >= 0 || errno != EINTR) return got;
    }
}

// Reads behind the first kept bytes of the block, which stay as they are. 0 means the end or a
// failure; failed_ tells which.
size_t Source::readMore(size_t kept) {
    if (failed_ || kind_ == Kind::memory || kind_ == Kind::none) return 0;
    const int64_t got = rawRead(block_.get() + kept, kBlock - kept);
    if (got < 0) {
        failed_ = true;
        return 0;
    }
    return static_cast<size_t>(got);
}

// For a file or callbacks the window must be used up first: bytes still between next_ and end_
// would be dropped without being counted in consumed_.
bool Source::refill() {
    consumed_ += static_cast<uint64_t>(next_ - start_);
    start_ = next_;
    if (kind_ == Kind::path || kind_ == Kind::callbacks) {
        const size_t got = readMore(0);
        start_ = next_ = block_.get();
        end_ = start_ + got;
        if (got) return true;
    }
    ended_ = true;
    return false;
}

// Makes up to count bytes contiguous at next_ without consuming them. Fewer come back at the end
// of input, or when count is above kBlock.
size_t Source::peek(size_t count) {
    count = std::min(count, kBlock);
    if (available() >= count || kind_ == Kind::memory || kind_ == Kind::none) return std::min(count, available());
    // Move what is in hand to the front of the block and read behind it.
    const size_t have = available();
    // start_ will stand for the first unread byte, so the bytes already used are counted: with
    // consumed_ 100 and 7 used, it becomes 107.
    consumed_ += static_cast<uint64_t>(next_ - start_);
    std::memmove(block_.get(), next_, have);
    size_t total = have;
    while (total < count) {
        const size_t got = readMore(total);
        if (!got) break;
        total += got;
    }
    start_ = next_ = block_.get();
    end_ = start_ + total;
    return std::min(count, total);
}

size_t Source::read(void* dest, size_t count) {
    auto* out = static_cast<uint8_t*>(dest);
    size_t done = 0;
    while (done < count && fill()) {
        const size_t n = std::min(count - done, available());
        std::memcpy(out + done, next_, n);
        next_ += n;
        done += n;
    }
    return done;
}

// All or nothing for the caller: a short read gives false, with the missing tail zeroed so that
// dest is never left partly unset.
bool Source::copy(void* dest, size_t count) {
    const size_t got = read(dest, count);
    if (got == count) return true;
    std::memset(static_cast<uint8_t*>(dest) + got, 0, count - got);
    ended_ = true;
    return false;
}

// Reads rows of count bytes, each followed by gap bytes to drop, placing them step apart; a
// negative step fills a picture bottom up. Returns how many rows got all their pixels. The row
// where input stops is zero-filled, and those after it are not touched.
size_t Source::readRows(uint8_t* first, ptrdiff_t step, size_t count, size_t gap, size_t rows) {
    const size_t unit = count + gap;
    uint8_t* out = first;
    for (size_t k = 0; k < rows; ++k, out += step) {
        // A file's block is not refilled here: its rows come straight from the file.
        if (kind_ != Kind::path) fill();
        // The last row may lack its gap, as a file can end right after the final pixels.
        if (available() >= unit || (k + 1 == rows && available() >= count)) {
            std::memcpy(out, next_, count);
            next_ += std::min(unit, available());
            continue;
        }
        if (kind_ == Kind::path && gap <= kBlock && !failed_) {
            // What is in hand begins the row; the rest comes from the file.
            const size_t have = available();
            std::memcpy(out, next_, std::min(have, count));
            // The window is emptied because the block becomes the dumping place for gaps, and
            // consumed_ then equals the descriptor's own offset, where the vectored reads go on.
            next_ = end_;
            consumed_ += static_cast<uint64_t>(next_ - start_);
            start_ = next_ = end_ = block_.get();
            return k + readRowsFromFile(out, step, count, gap, rows - k, have);
        }
        const size_t got = read(out, count);
        if (got < count) {
            std::memset(out + got, 0, count - got);
            return k;
        }
        skip(gap);
    }
    return rows;
}

// The rows go from the file into their places by vectored reads, the gaps into the block
// buffer; done bytes of the first row and its gap are there already. A short read goes
// on from where it stopped.
size_t Source::readRowsFromFile(uint8_t* first, ptrdiff_t step, size_t count, size_t gap, size_t rows, size_t done) {
    constexpr size_t kPieces = 512;
    const size_t unit = count + gap;
    size_t k = 0, at = done;  // row k has its first `at` bytes (gap included)
    iovec pieces[kPieces];
    while (k < rows) {
        size_t used = 0;
        // Each row takes at most two pieces, hence the check for two free places. With count 6,
        // gap 2 and 7 bytes done, the first row needs no pixel piece and a gap piece of 1 byte.
        for (size_t r = k, a = at; r < rows && used + 2 <= kPieces; ++r, a = 0) {
            uint8_t* out = first + static_cast<ptrdiff_t>(r) * step;
            if (a < count) pieces[used++] = {out + a, count - a};
            const size_t gapDone = a > count ? a - count : 0;
            if (gap > gapDone) pieces[used++] = {block_.get(), gap - gapDone};
        }
        const ssize_t got = ::readv(fd_, pieces, static_cast<int>(used));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            (got < 0 ? failed_ : ended_) = true;
            break;
        }
        consumed_ += static_cast<uint64_t>(got);
        // Spreads the bytes that came over the rows: with unit 8 and at 5, a read of 12 ends row k
        // with 3, fills the next with 8 and leaves at 1 in the one after.
        for (size_t n = static_cast<size_t>(got); n > 0;) {
            const size_t piece = std::min(n, unit - at);
            n -= piece;
            at += piece;
            if (at == unit) at = 0, ++k;
        }
    }
    if (k == rows) return rows;
    // The row reached has its pixels when only its gap is missing; the row it stopped
    // in gets zeros for what did not come.
    if (at >= count) {
        ++k;
        at = 0;
    }
    if (k < rows) std::memset(first + static_cast<ptrdiff_t>(k) * step + at, 0, count - at);
    return std::min(k, rows);
}

// Reads and discards, so it works on input that cannot seek; it stops early when the input ends.
void Source::skip(uint64_t count) {
    while (count && fill()) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, available()));
        next_ += n;
        count -= n;
    }
}

bool Source::rawSeek(uint64_t offset) {
    if (kind_ == Kind::path) return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
    return callbacks_.seek && callbacks_.seek(user_, offset) == 0;
}

// With consumed_ 4096 and 1000 bytes in the window, offsets 4096 to 5096 only move next_. Farther
// forward the bytes are read and dropped, and false means the input ended first. Only going back
// before the window needs a real seek.
bool Source::seek(uint64_t offset) {
    if (failed_) return false;
    // Within the bytes in hand, or forward: no system call.
    if (offset >= consumed_ && offset <= consumed_ + static_cast<uint64_t>(end_ - start_)) {
        next_ = start_ + (offset - consumed_);
        ended_ = false;
        return true;
    }
    if (kind_ == Kind::memory) {
        // Bytes in memory are all in hand, even once a read ran off their end.
        if (offset > size_) return false;
        // A refill at the end of memory moved start_ up to next_, so the window is set over the
        // whole input again, with consumed_ back at 0 to match.
        start_ = memory_;
        next_ = memory_ + offset;
        end_ = memory_ + size_;
        consumed_ = 0;
        ended_ = false;
        return true;
    }
    if (kind_ == Kind::none) return false;
    if (offset > position()) {
        skip(offset - position());
        return position() == offset;
    }
    if (!rawSeek(offset)) return false;
    consumed_ = offset;
    // The block holds bytes from the old place, so the window is emptied and the next read fetches
    // from offset.
    start_ = next_ = end_ = block_.get();
    ended_ = false;
    return true;
}

}  // namespace pwcore
