// SPDX-License-Identifier: MIT
#include "source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace pwcore {

Source::~Source() {
    if (fd_ >= 0) ::close(fd_);
}

void Source::overMemory(const uint8_t* bytes, size_t count) {
    kind_ = Kind::memory;
    memory_ = bytes;
    start_ = next_ = bytes;
    end_ = bytes ? bytes + count : bytes;
    size_ = bytes ? count : 0;
}

pw_result Source::overPath(const char* path, Failure& failure) {
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return failure.set(PW_ERROR_OPEN, "cannot open %s: %s", path, std::strerror(errno));
    struct stat info;
    if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode))
        return failure.set(PW_ERROR_OPEN, "cannot read %s: it is a folder", path);
    if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) size_ = static_cast<uint64_t>(info.st_size);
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
        return got > static_cast<int64_t>(count) ? -1 : got;
    }
    for (;;) {
        const ssize_t got = ::read(fd_, dest, count);
        if (got >= 0 || errno != EINTR) return got;
    }
}

size_t Source::readMore(size_t kept) {
    if (failed_ || kind_ == Kind::memory || kind_ == Kind::none) return 0;
    const int64_t got = rawRead(block_.get() + kept, kBlock - kept);
    if (got < 0) {
        failed_ = true;
        return 0;
    }
    return static_cast<size_t>(got);
}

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

size_t Source::peek(size_t count) {
    count = std::min(count, kBlock);
    if (available() >= count || kind_ == Kind::memory || kind_ == Kind::none) return std::min(count, available());
    // Move what is in hand to the front of the block and read behind it.
    const size_t have = available();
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

bool Source::copy(void* dest, size_t count) {
    const size_t got = read(dest, count);
    if (got == count) return true;
    std::memset(static_cast<uint8_t*>(dest) + got, 0, count - got);
    ended_ = true;
    return false;
}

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
    start_ = next_ = end_ = block_.get();
    ended_ = false;
    return true;
}

}  // namespace pwcore
