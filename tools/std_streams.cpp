#include "std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

// Copies from one descriptor to the other; which side failed goes to readFailed.
bool copy(int from, int to, bool& readFailed) {
    char block[65536];
    for (;;) {
        ssize_t n = read(from, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        readFailed = n < 0;
        if (n <= 0) return n == 0;
        if (!writeAll(to, block, static_cast<size_t>(n))) return false;
    }
}

}  // namespace

std::string inputName(const std::string& in) { return in == "-" ? "standard input" : in; }
std::string outputName(const std::string& out) { return out == "-" ? "standard output" : out; }

StreamFiles::~StreamFiles() {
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
    return true;
}

std::string StreamFiles::input(const std::string& in, std::string& why) {
    if (in != "-") return in;
    if (isatty(STDIN_FILENO)) {
        why = "is a terminal; pipe a file in or name one";
        return {};
    }
    if (!makeFolder(why)) return {};
    // With a dot in its name: Open's dialog adds its extension to a name without one.
    const std::string path = folder_ + "/stdin.data";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool readFailed = false;
    bool copied = fd >= 0 && copy(STDIN_FILENO, fd, readFailed);
    if (fd >= 0 && close(fd) != 0) copied = false;
    if (copied) return path;
    why =
        (readFailed ? "cannot be read: " : "cannot be kept in a temporary file: ") + systemReason();
    return {};
}

std::string StreamFiles::output(const std::string& out, OutputFormat format, std::string& why) {
    if (out != "-") return out;
    if (!makeFolder(why)) return {};
    toStandardOutput_ = folder_ + "/-." + nameOf(format);
    return toStandardOutput_;
}

bool StreamFiles::finishOutput(std::string& why) {
    if (toStandardOutput_.empty()) return true;
    if (!flushStandardOutput(why)) return false;
    int fd = open(toStandardOutput_.c_str(), O_RDONLY | O_CLOEXEC);
    bool readFailed = fd < 0;
    bool copied = fd >= 0 && copy(fd, STDOUT_FILENO, readFailed);
    if (fd >= 0) close(fd);
    if (copied) return true;
    why = (readFailed ? "the written file cannot be read back: " : "cannot be written: ") +
          systemReason();
    return false;
}

bool standardOutputTakesBinary() { return !isatty(STDOUT_FILENO); }

bool flushStandardOutput(std::string& why) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    why = "cannot be written: " + systemReason();
    return false;
}
