// SPDX-License-Identifier: MIT
// Writing a large run of bytes with one system call, past the 16-bit count of _lwrite.
// Beside the Windows-style calls, for the kit's writers: the system takes a file a
// quarter of a megabyte at a time in about two thirds of the time it needs for 64 KiB
// writes (ext4 keeps larger pieces of the file in memory for larger writes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "winapi.h"

// Writes what the handle holds back, then the count bytes, at the handle's position;
// gives count, or -1 when the system refused any of them (the reason is kept as for
// the other file calls).
int64_t WriteLarge(HFILE file, const void* bytes, size_t count);
