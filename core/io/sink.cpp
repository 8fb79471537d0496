// SPDX-License-Identifier: MIT
#include "sink.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace pwcore {
namespace {

std::string folderOf(const std::string& path) {
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
}

// The file a save replaces: path itself, or the one its symbolic links lead to, so that
// the links stay. A dangling link leads to the file to be made.
bool followLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
        if (n < 0) return false;
        link[n] = 0;
        path = link[0] == '/' ? std::string(link) : folderOf(path) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

// Nothing at the target, or a regular file that the user may write.
bool targetReplaceable(const std::string& target, struct stat& st, bool& exists) {
    exists = ::stat(target.c_str(), &st) == 0;
    if (!exists) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) errno = EISDIR;
    else if (!S_ISREG(st.st_mode)) errno = EPERM;
    else if (::access(target.c_str(), W_OK) == 0) return true;
    return false;
}

std::string randomName(const std::string& target) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint8_t bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        const uint64_t mix = reinterpret_cast<uintptr_t>(bytes) ^ static_cast<uint64_t>(::getpid()) << 20;
        std::memcpy(bytes, &mix, sizeof bytes);
    }
    std::string name = folderOf(target) + "/.";
    const size_t cut = target.rfind('/');
    std::string title = cut == std::string::npos ? target : target.substr(cut + 1);
    if (title.size() > NAME_MAX - 8) title.resize(NAME_MAX - 8);
    name += title + ".";
    for (uint8_t b : bytes) name += kLetters[b % 62];
    return name;
}

}  // namespace

pw_result Sink::toPath(const char* path, Failure& failure) {
    std::string target = path;
    struct stat st;
    bool exists = false;
    if (!followLinks(target) || !targetReplaceable(target, st, exists))
        return failure.set(PW_ERROR_OPEN, "cannot write %s: %s", path, std::strerror(errno));
    // Unnamed where the file system allows, so that nothing stays behind if the process
    // dies; mode 0666 takes the umask as a new file would.
    fd_ = ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    temp_.clear();
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        temp_ = randomName(target);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        temp_.clear();
        return failure.set(PW_ERROR_OPEN, "cannot write beside %s: %s", path, std::strerror(errno));
    }
    if (exists) {
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
            // Not permitted: the new file stays the user's own.
        }
        ::fchmod(fd_, st.st_mode & 07777);
    }
    target_ = target;
    kind_ = Kind::path;
    return PW_OK;
}

bool Sink::flush() {
    if (block_.empty() || failed_) return !failed_;
    const uint8_t* data = block_.data();
    size_t left = block_.size();
    if (kind_ == Kind::path) {
        while (left) {
            const ssize_t n = ::write(fd_, data, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : ENOSPC;
                failed_ = true;
                break;
            }
            data += n;
            left -= static_cast<size_t>(n);
        }
    } else if (kind_ == Kind::callback) {
        failed_ = write_(user_, data, left) != 0;
    } else {
        failed_ = true;
    }
    block_.clear();
    return !failed_;
}

bool Sink::write(const void* data, size_t count) {
    if (failed_) return false;
    written_ += count;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (kind_ == Kind::memory) {
        memory_.insert(memory_.end(), bytes, bytes + count);
        return true;
    }
    if (block_.capacity() < kBlock) block_.reserve(kBlock);
    while (count) {
        const size_t n = std::min(count, kBlock - block_.size());
        block_.insert(block_.end(), bytes, bytes + n);
        bytes += n;
        count -= n;
        if (block_.size() == kBlock && !flush()) return false;
    }
    return true;
}

bool Sink::patch(uint64_t offset, const void* data, size_t count) {
    if (failed_ || !canPatch() || offset > written_ || count > written_ - offset) return false;
    if (kind_ == Kind::memory) {
        std::memcpy(memory_.data() + offset, data, count);
        return true;
    }
    // The gathered block goes first, so that the bytes to write over are in the file.
    if (!flush()) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count) {
        const ssize_t n = ::pwrite(fd_, bytes, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            failed_ = true;
            return false;
        }
        bytes += n;
        offset += static_cast<uint64_t>(n);
        count -= static_cast<size_t>(n);
    }
    return true;
}

pw_result Sink::commit(Failure& failure) {
    if (kind_ == Kind::none) return failure.set(PW_ERROR_STATE, "the writer has no output");
    if (kind_ == Kind::memory) return PW_OK;
    if (!flush()) {
        const int error = error_;
        abandon();
        if (kind_ == Kind::callback) return failure.set(PW_ERROR_WRITE, "the write callback failed");
        return failure.set(PW_ERROR_WRITE, "cannot write %s: %s", target_.c_str(), std::strerror(error));
    }
    if (kind_ == Kind::callback) return PW_OK;
    // No fsync, as the kit's save has none: it makes every save wait for the disk, which
    // a flic's frames, a file each, pay hundreds of times. While the system runs, the
    // rename shows either the earlier file or the whole new one; after a crash, ext4
    // (auto_da_alloc) and btrfs keep one or the other, other file systems may not.
    bool placed = true;
    if (placed && temp_.empty()) {
        // An unnamed file gets a name beside the target first; rename then replaces it whole.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp_ = randomName(target_);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp_.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            if (errno != EEXIST) {
                temp_.clear();
                placed = false;
                break;
            }
        }
    }
    placed = placed && !temp_.empty() && ::rename(temp_.c_str(), target_.c_str()) == 0;
    const int error = errno;
    if (!placed) {
        abandon();
        return failure.set(PW_ERROR_WRITE, "cannot put %s in place: %s", target_.c_str(), std::strerror(error));
    }
    temp_.clear();
    ::close(fd_);
    fd_ = -1;
    kind_ = Kind::none;
    return PW_OK;
}

void Sink::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    block_.clear();
    failed_ = true;
}

}  // namespace pwcore
