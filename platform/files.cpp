// The six file calls over POSIX descriptors. A handle is the descriptor itself.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "winapi.h"

namespace {

HFILE asHandle(int fd) {
    if (fd < 0) return HFILE_ERROR;
    if (fd > 0x7FFF) {  // cannot be told apart in a 16-bit handle
        close(fd);
        return HFILE_ERROR;
    }
    return static_cast<HFILE>(fd);
}

bool isFolder(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

HFILE _lopen(LPCSTR path, int mode) {
    if (!path) return HFILE_ERROR;
    int flags = (mode & 3) == OF_WRITE ? O_WRONLY : ((mode & 3) == OF_READWRITE ? O_RDWR : O_RDONLY);
    int fd = open(path, flags | O_CLOEXEC);
    if (fd >= 0 && isFolder(fd)) {  // a folder is not a file that can be read
        close(fd);
        return HFILE_ERROR;
    }
    return asHandle(fd);
}

HFILE _lcreat(LPCSTR path, int) {
    if (!path) return HFILE_ERROR;
    return asHandle(open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

int32_t _lread(HFILE file, void* buffer, UINT count) {
    if (file < 0 || !buffer) return -1;
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = read(file, out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done ? static_cast<int32_t>(done) : -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int32_t>(done);
}

int32_t _lwrite(HFILE file, const void* buffer, UINT count) {
    if (file < 0 || (!buffer && count)) return -1;
    const auto* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(file, in + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done ? static_cast<int32_t>(done) : -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<int32_t>(done);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    if (file < 0) return -1;
    int whence = origin == 1 ? SEEK_CUR : (origin == 2 ? SEEK_END : SEEK_SET);
    off_t at = lseek(file, offset, whence);
    if (at < 0 || at > 0x7FFFFFFF) return -1;
    return static_cast<LONG>(at);
}

HFILE _lclose(HFILE file) {
    if (file < 0) return HFILE_ERROR;
    return close(file) == 0 ? 0 : HFILE_ERROR;
}
