// SPDX-License-Identifier: MIT
// A file opened for reading on the kit's file handle for one operation, and closed on
// every way out of it; and the displays' choice between such a file and the I/O buffer.
// Internal to the kit.
#pragma once

#include "byte_source.h"
#include "pixelwren.h"

class OpenedFile {
public:
    explicit OpenedFile(const char* path) { pwState.file = path ? _lopen(path, OF_READ) : HFILE_ERROR; }
    ~OpenedFile() {
        if (pwState.file != HFILE_ERROR) _lclose(pwState.file);
        pwState.file = HFILE_ERROR;
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool ok() const { return pwState.file != HFILE_ERROR; }
    HFILE handle() const { return pwState.file; }
};

// Runs a display's decode(ByteSource&) over the picture: with PW_FROM_MEMORY the I/O
// buffer, taken to hold the whole file (ioSize counting as its size), else the file at
// path, open for the call. PW_SHOW_CANNOT_OPEN when the file cannot be opened.
template <typename Decode>
int16_t decodePicture(const char* path, uint16_t flags, Decode decode) {
    if (flags & PW_FROM_MEMORY) {
        ByteSource in = ByteSource::overMemory(pwState.ioBuffer, pwState.ioSize);
        return decode(in);
    }
    OpenedFile file(path);
    if (!file.ok()) return PW_SHOW_CANNOT_OPEN;
    ByteSource in = ByteSource::overFile(file.handle());
    return decode(in);
}
