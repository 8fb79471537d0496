// SPDX-License-Identifier: MIT
#include "input_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pixelwren/common.h"

namespace {

// The most read from any input: as much as the kit's file calls, whose positions are
// 31 bits, could reach, so that a larger input is refused as it always was.
constexpr size_t kLargestInput = 0x7FFFFFFF;

enum class ReadFault { None, Read, TooLarge };

ReadFault readAll(int fd, std::vector<uint8_t>& bytes) {
    uint8_t block[65536];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadFault::Read;
        if (n == 0) return ReadFault::None;
        if (bytes.size() + static_cast<size_t>(n) > kLargestInput) return ReadFault::TooLarge;
        bytes.insert(bytes.end(), block, block + n);
    }
}

}  // namespace

bool readInput(const std::string& in, std::vector<uint8_t>& bytes, std::string& why) {
    bool unopened = false;
    return readInput(in, bytes, why, unopened);
}

bool readInput(const std::string& in, std::vector<uint8_t>& bytes, std::string& why, bool& unopened) {
    bytes.clear();
    unopened = false;
    if (in == "-" && isatty(STDIN_FILENO)) {
        why = "is a terminal; pipe a file in or name one";
        return false;
    }
    const int fd = in == "-" ? STDIN_FILENO : open(in.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        unopened = true;
        return false;
    }
    // A folder opens like a file but gives no bytes: it is told as what it is.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        if (fd != STDIN_FILENO) close(fd);
        why = "is a folder";
        return false;
    }
    const ReadFault fault = readAll(fd, bytes);
    const int readError = errno;
    if (fd != STDIN_FILENO) close(fd);
    if (fault == ReadFault::None) return true;
    if (fault == ReadFault::TooLarge)
        why = "is too large: more than 2 GiB, the most read from a stream";
    else
        why = std::string("cannot be read: ") + std::strerror(readError);
    return false;
}

InputKind kindOfBytes(const std::vector<uint8_t>& bytes, std::string& why) {
    switch (pw_format_detect(bytes.data(), bytes.size(), PW_DETECT_WHOLE_HEADER)) {
    case PW_FORMAT_BMP: return InputKind::Bmp;
    case PW_FORMAT_PNG: return InputKind::Png;
    case PW_FORMAT_FLI:
    case PW_FORMAT_FLC: return InputKind::Flic;
    case PW_FORMAT_PCX: return InputKind::Pcx;
    default: break;  // a GIF is gif_input.h's
    }
    why = "not a BMP, PCX, PNG, GIF, FLI or FLC file";
    return InputKind::Unknown;
}
