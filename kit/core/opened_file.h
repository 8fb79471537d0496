// A file opened for reading on the kit's file handle for one operation, and closed on
// every way out of it. Internal to the kit.
#pragma once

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
