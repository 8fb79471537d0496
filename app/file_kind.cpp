// SPDX-License-Identifier: MIT
#include "file_kind.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "pixelwren/common.h"

// Tells a file's format from its first 128 bytes; the name's extension plays no part. why is
// written only when the answer is Unreadable or Unknown.
FileKind kindOfFile(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return FileKind::Unreadable;
    }
    unsigned char head[128] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    std::streamsize got = in.gcount();
    // A file shorter than 128 bytes sets the end and fail bits but not bad, so it still goes on to
    // detection, with got as its length.
    if (in.bad()) {
        why = "cannot be read";
        return FileKind::Unreadable;
    }
    switch (pw_format_detect(head, static_cast<size_t>(got), PW_DETECT_WHOLE_HEADER)) {
    case PW_FORMAT_BMP: return FileKind::Bmp;
    case PW_FORMAT_PNG: return FileKind::Png;
    case PW_FORMAT_FLI:
    case PW_FORMAT_FLC: return FileKind::Flic;
    case PW_FORMAT_PCX: return FileKind::Pcx;
    default: break;  // a GIF is none of the window's menus' files
    }
    why = "not a BMP, PCX, FLI or FLC file";
    return FileKind::Unknown;
}
