// SPDX-License-Identifier: MIT
// Reading a file's bytes straight to where they are wanted: one system call fills many
// places, and no byte passes through the handle's read-ahead block. Beside the
// Windows-style calls, for the kit's fast paths.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>

#include "winapi.h"

// Reads the bytes from offset on into the pieces in order, as far as the file goes;
// gives the count read, or -1 when the system refused. The handle's position and what
// it has read ahead stay as they were. For a handle opened for reading: bytes written
// to it and not yet flushed are not seen.
int64_t ReadScatteredAt(HFILE file, const iovec* pieces, size_t count, int64_t offset);
