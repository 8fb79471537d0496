// SPDX-License-Identifier: MIT
// What tests, pwtool and the benchmarks set in the platform, or read back from it, beside
// the Windows-style operations. Kept apart from winapi.h and wing.h, which the kit's
// public header includes, so that a program built on the kit sees none of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "winapi.h"

namespace platform {
// The folder GetSystemDirectory answers with; by default the running program's folder.
void setSystemDirectory(const std::string& folder);
// Replaces the steady clock behind GetTickCounter; an empty function restores it.
void setTickSource(std::function<DWORD()> source);
// Replaces the steady clock behind GetTickCount and the timers; an empty function
// restores it.
void setMillisecondSource(std::function<DWORD()> source);

// Make the WinG module lack an entry (0 gives every entry back), or fail to load.
void withholdWinGOrdinal(uint16_t ordinal);
void failLoadLibrary(bool fail);
// How many bitmaps of the module exist now.
int wingBitmapCount();
// Whether the module is loaded now.
bool wingModuleLoaded();

// How many times _lopen and _lcreat were called, opened or not, since the program started.
int fileOpenCalls();
// The system's reason (an errno value) why the last file call that failed did so: an
// open, read, write, close, or a safe write's temporary file or rename. The file calls
// answer only HFILE_ERROR or -1, as their Windows forms do; pwtool names the reason.
// 0 when none failed since the last clearFileError().
int lastFileError();
void clearFileError();
// Makes safe saves write under a temporary name, as on a file system that has no
// unnamed files; false gives the unnamed files back.
void useNamedTemporaryFiles(bool named);
}  // namespace platform
