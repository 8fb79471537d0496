// SPDX-License-Identifier: MIT
#include "file_kind.h"

#include <cerrno>
#include <cstring>
#include <fstream>

FileKind kindOfFile(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return FileKind::Unreadable;
    }
    unsigned char head[128] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    std::streamsize got = in.gcount();
    if (in.bad()) {
        why = "cannot be read";
        return FileKind::Unreadable;
    }
    if (got >= 2 && head[0] == 'B' && head[1] == 'M') return FileKind::Bmp;
    static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got >= 8 && std::memcmp(head, kPngSignature, sizeof kPngSignature) == 0) return FileKind::Png;
    unsigned type = head[4] | (head[5] << 8);
    // 0xAF44: the extended FLC type of the deep-colour flics.
    if (got == 128 && (type == 0xAF11 || type == 0xAF12 || type == 0xAF44)) return FileKind::Flic;
    if (got == 128 && head[0] == 10) return FileKind::Pcx;
    why = "not a BMP, PCX, FLI or FLC file";
    return FileKind::Unknown;
}
