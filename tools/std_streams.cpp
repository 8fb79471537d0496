// SPDX-License-Identifier: MIT
#include "std_streams.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

std::string systemReason() { return std::strerror(errno); }

bool writeAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// The most read from an input that can be read only once: as much as the file calls,
// whose positions are 31 bits, can reach in a file.
constexpr size_t kLargestStream = 0x7FFFFFFF;

enum class CopyFault { None, Read, Write, TooLarge };

// Copies from one descriptor to the other, at most limit bytes.
CopyFault copy(int from, int to, size_t limit = SIZE_MAX) {
    char block[65536];
    size_t copied = 0;
    for (;;) {
        ssize_t n = read(from, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return CopyFault::Read;
        if (n == 0) return CopyFault::None;
        copied += static_cast<size_t>(n);
        if (copied > limit) return CopyFault::TooLarge;
        if (!writeAll(to, block, static_cast<size_t>(n))) return CopyFault::Write;
    }
}

// A FIFO, a terminal or a socket gives its bytes once: the kit, which opens a file by
// its name and reads it more than once, would wait for ever at the second open.
bool readableOnce(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
}

// A name under which a descriptor opens again; empty where /proc is not there.
std::string nameOfDescriptor(int fd) {
    std::string name = "/proc/self/fd/" + std::to_string(fd);
    return access(name.c_str(), R_OK) == 0 ? name : std::string();
}

}  // namespace

std::string inputName(const std::string& in) { return in == "-" ? "standard input" : in; }
std::string outputName(const std::string& out) { return out == "-" ? "standard output" : out; }

StreamFiles::~StreamFiles() {
    if (inMemory_ >= 0) close(inMemory_);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

bool StreamFiles::makeFolder(std::string& why) {
    if (!folder_.empty()) return true;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pwtool.XXXXXX";
    if (!mkdtemp(pattern.data())) {
        why = "no temporary folder can be made: " + systemReason();
        return false;
    }
    folder_ = pattern;
    cleanup_.watchFolder(folder_);
    return true;
}

std::string StreamFiles::input(const std::string& in, std::string& why) {
    if (in != "-" && !readableOnce(in)) return in;
    if (in == "-" && isatty(STDIN_FILENO)) {
        why = "is a terminal; pipe a file in or name one";
        return {};
    }
    const int from = in == "-" ? STDIN_FILENO : open(in.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        why = systemReason();
        return {};
    }
    std::string path = keep(from, why);
    if (from != STDIN_FILENO) close(from);
    return path;
}

// The bytes go to memory, into a file without a name in any folder; where the system
// cannot name it again, to a file in the private folder. The descriptor to write them
// to, with path its name; -1 with why when there is none.
int StreamFiles::keeper(std::string& path, std::string& why) {
    int fd = memfd_create("pwtool-input", MFD_CLOEXEC);
    if (fd >= 0 && (path = nameOfDescriptor(fd)).empty()) {
        close(fd);
        fd = -1;
    }
    if (fd >= 0) {
        inMemory_ = fd;
        return fd;
    }
    if (!makeFolder(why)) return -1;
    path = folder_ + "/stdin.data";
    cleanup_.watchFile(path);
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) why = "cannot be kept in a temporary file: " + systemReason();
    return fd;
}

std::string StreamFiles::keep(int from, std::string& why) {
    std::string path;
    const int fd = keeper(path, why);
    if (fd < 0) return {};
    CopyFault fault = copy(from, fd, kLargestStream);
    if (fd != inMemory_ && close(fd) != 0) fault = CopyFault::Write;
    if (fault == CopyFault::None) return path;
    if (fault == CopyFault::TooLarge)
        why = "is too large: more than 2 GiB, the most read from a stream";
    else
        why = (fault == CopyFault::Read ? "cannot be read: " : "cannot be kept in a temporary file: ") +
              systemReason();
    return {};
}

std::string StreamFiles::input(const std::string& in, const std::vector<uint8_t>& bytes, std::string& why) {
    if (in != "-" && !readableOnce(in)) return in;
    std::string path;
    const int fd = keeper(path, why);
    if (fd < 0) return {};
    bool kept = writeAll(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (fd != inMemory_ && close(fd) != 0) kept = false;
    if (kept) return path;
    why = "cannot be kept in a temporary file: " + systemReason();
    return {};
}

std::string StreamFiles::output(const std::string& out, OutputFormat format, std::string& why) {
    if (out != "-") return out;
    if (!makeFolder(why)) return {};
    toStandardOutput_ = folder_ + "/-." + nameOf(format);
    cleanup_.watchFile(toStandardOutput_);
    return toStandardOutput_;
}

bool StreamFiles::finishOutput(std::string& why) {
    if (toStandardOutput_.empty()) return true;
    if (!flushStandardOutput(why)) return false;
    int fd = open(toStandardOutput_.c_str(), O_RDONLY | O_CLOEXEC);
    const CopyFault fault = fd >= 0 ? copy(fd, STDOUT_FILENO) : CopyFault::Read;
    if (fd >= 0) close(fd);
    if (fault == CopyFault::None) return true;
    why = (fault == CopyFault::Read ? "the written file cannot be read back: " : "cannot be written: ") +
          systemReason();
    return false;
}

bool standardOutputTakesBinary() { return !isatty(STDOUT_FILENO); }

bool flushStandardOutput(std::string& why) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    why = "cannot be written: " + systemReason();
    return false;
}
