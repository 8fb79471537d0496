// SPDX-License-Identifier: MIT
// The six file calls over POSIX descriptors. A handle is the descriptor itself.
//
// Callers read and write in small blocks (the kit's are 4096 bytes); underneath, each
// handle reads ahead and writes behind in blocks of 64 KiB, which costs a sixteenth of
// the system calls, and a seek to a place inside the block read ahead (a flic's return
// to its first frame, say) makes none. Positions, counts and errors are what the plain
// calls would give: a write that the disk refuses is reported by the next seek, read or
// close of the handle (and by FlushHandle), never lost.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "file_streams.h"
#include "large_write.h"
#include "test_hooks.h"
#include "winapi.h"

namespace {

constexpr size_t kBlock = 64 * 1024;

struct Stream {
    uint8_t block[kBlock];
    size_t begin = 0, end = 0;  // bytes read ahead and not yet given out
    size_t pending = 0;         // bytes written behind and not yet on disk
    bool failed = false;        // a write behind did not reach the disk
    off_t offset = 0;           // the descriptor's own position; -1 when not known
};

// The descriptor's position after a call that moved it by n bytes, or to a new place.
void advance(Stream& s, ssize_t n) {
    if (s.offset >= 0 && n > 0) s.offset += n;
}
off_t placed(Stream& s, off_t at) {
    s.offset = at;
    return at;
}

// Indexed by descriptor: every call looks its stream up, and descriptors are small.
std::vector<std::unique_ptr<Stream>>& streams() {
    static auto* table = new std::vector<std::unique_ptr<Stream>>;
    return *table;
}

// Streams of closed handles, kept for the next open: files come and go all the time,
// and their blocks would otherwise be reallocated among longer-lived ones.
std::vector<std::unique_ptr<Stream>>& spareStreams() {
    static auto* spares = new std::vector<std::unique_ptr<Stream>>;
    return *spares;
}

std::unique_ptr<Stream> freshStream() {
    auto& spares = spareStreams();
    if (spares.empty()) return std::make_unique<Stream>();
    std::unique_ptr<Stream> s = std::move(spares.back());
    spares.pop_back();
    s->begin = s->end = s->pending = 0;
    s->failed = false;
    s->offset = 0;
    return s;
}

Stream* streamOf(HFILE file) {
    const auto& table = streams();
    return file >= 0 && static_cast<size_t>(file) < table.size() ? table[static_cast<size_t>(file)].get() : nullptr;
}

void retire(HFILE file) {
    if (!streamOf(file)) return;
    auto& slot = streams()[static_cast<size_t>(file)];
    if (spareStreams().size() < 4) spareStreams().push_back(std::move(slot));
    slot.reset();
}

int& fileError() {
    static int error = 0;
    return error;
}

bool writeAll(int fd, Stream& s, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            NoteFileError(n < 0 ? errno : EIO);
            return false;
        }
        advance(s, n);
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Puts what was written behind on disk; false if the disk refused any of it.
bool flushWrites(int fd, Stream& s) {
    if (s.pending) {
        if (!writeAll(fd, s, s.block, s.pending)) s.failed = true;
        s.pending = 0;
    }
    return !s.failed;
}

// Gives back what was read ahead, so that the descriptor's position is the caller's.
void dropReadAhead(int fd, Stream& s) {
    if (s.end > s.begin) placed(s, lseek(fd, -static_cast<off_t>(s.end - s.begin), SEEK_CUR));
    s.begin = s.end = 0;
}

HFILE adopt(int fd) {
    if (fd < 0) return HFILE_ERROR;
    if (fd > 0x7FFF) {  // cannot be told apart in a 16-bit handle
        close(fd);
        NoteFileError(EMFILE);
        return HFILE_ERROR;
    }
    auto& table = streams();
    if (static_cast<size_t>(fd) >= table.size()) table.resize(static_cast<size_t>(fd) + 1);
    table[static_cast<size_t>(fd)] = freshStream();
    return static_cast<HFILE>(fd);
}

int& openCalls() {
    static int count = 0;
    return count;
}

bool isFolder(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

HFILE _lopen(LPCSTR path, int mode) {
    ++openCalls();
    if (!path) return HFILE_ERROR;
    int flags = (mode & 3) == OF_WRITE ? O_WRONLY : ((mode & 3) == OF_READWRITE ? O_RDWR : O_RDONLY);
    int fd = open(path, flags | O_CLOEXEC);
    if (fd < 0) NoteFileError(errno);
    if (fd >= 0 && isFolder(fd)) {  // a folder is not a file that can be read
        close(fd);
        NoteFileError(EISDIR);
        return HFILE_ERROR;
    }
    return adopt(fd);
}

HFILE _lcreat(LPCSTR path, int) {
    ++openCalls();
    if (!path) return HFILE_ERROR;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) NoteFileError(errno);
    return adopt(fd);
}

HFILE AdoptHandle(int fd) { return adopt(fd); }

int platform::fileOpenCalls() { return openCalls(); }

void NoteFileError(int error) { fileError() = error; }
int platform::lastFileError() { return fileError(); }
void platform::clearFileError() { fileError() = 0; }

int32_t _lread(HFILE file, void* buffer, UINT count) {
    Stream* s = streamOf(file);
    if (!s || !buffer) return -1;
    if (!flushWrites(file, *s)) return -1;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        if (s->begin == s->end) {
            // At the end of the file the block stays, for a seek back into it.
            ssize_t n = read(file, s->block, kBlock);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                NoteFileError(errno);
                return done ? static_cast<int32_t>(done) : -1;
            }
            if (n == 0) break;
            advance(*s, n);
            s->begin = 0;
            s->end = static_cast<size_t>(n);
        }
        size_t n = std::min<size_t>(count - done, s->end - s->begin);
        std::memcpy(out + done, s->block + s->begin, n);
        s->begin += n;
        done += n;
    }
    return static_cast<int32_t>(done);
}

int32_t _lwrite(HFILE file, const void* buffer, UINT count) {
    Stream* s = streamOf(file);
    if (!s || (!buffer && count)) return -1;
    dropReadAhead(file, *s);
    if (s->failed) return -1;
    const auto* in = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        if (s->pending == kBlock && !flushWrites(file, *s)) return done ? static_cast<int32_t>(done) : -1;
        size_t n = std::min<size_t>(count - done, kBlock - s->pending);
        std::memcpy(s->block + s->pending, in + done, n);
        s->pending += n;
        done += n;
    }
    return static_cast<int32_t>(done);
}

int64_t WriteLarge(HFILE file, const void* bytes, size_t count) {
    Stream* s = streamOf(file);
    if (!s || (!bytes && count)) return -1;
    dropReadAhead(file, *s);
    if (!flushWrites(file, *s)) return -1;
    if (!writeAll(file, *s, static_cast<const uint8_t*>(bytes), count)) {
        s->failed = true;
        return -1;
    }
    return static_cast<int64_t>(count);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    Stream* s = streamOf(file);
    if (!s || !flushWrites(file, *s)) return -1;
    // A place inside what was read ahead is reached by moving in the block alone; the
    // descriptor itself stays after the block.
    const off_t blockStart = s->offset - static_cast<off_t>(s->end);
    if (s->end > 0 && s->offset >= 0 && origin != 2) {
        const off_t target = origin == 1 ? s->offset - static_cast<off_t>(s->end - s->begin) + offset : offset;
        if (target >= blockStart && target <= s->offset) {
            s->begin = static_cast<size_t>(target - blockStart);
            return target > 0x7FFFFFFF ? -1 : static_cast<LONG>(target);
        }
    }
    off_t at;
    if (origin == 1) {
        dropReadAhead(file, *s);
        at = placed(*s, lseek(file, offset, SEEK_CUR));
    } else {
        s->begin = s->end = 0;
        at = placed(*s, lseek(file, offset, origin == 2 ? SEEK_END : SEEK_SET));
    }
    if (at < 0 || at > 0x7FFFFFFF) return -1;
    return static_cast<LONG>(at);
}

BOOL FlushHandle(HFILE file) {
    Stream* s = streamOf(file);
    return s && flushWrites(file, *s) ? TRUE : FALSE;
}

HFILE _lclose(HFILE file) {
    Stream* s = streamOf(file);
    if (!s) return HFILE_ERROR;
    bool ok = flushWrites(file, *s);
    retire(file);
    if (close(file) != 0) {
        NoteFileError(errno);
        ok = false;
    }
    return ok ? 0 : HFILE_ERROR;
}
