// SPDX-License-Identifier: MIT
// Writing a file without risk to an earlier one: the bytes go to a new file in the
// target's folder (unnamed where the file system allows), which replaces the target only
// once all of them were written. A symbolic link at the target is followed, and the file
// it leads to replaced; a target that is not a regular file, or that the user may not
// write, is refused. The new file keeps the mode of the one it replaces. On SIGTERM,
// SIGHUP, SIGINT and SIGXFSZ (where the program has not chosen what they do) a named
// temporary file is removed before the process ends.
#pragma once

#include <cstddef>

#include "winapi.h"

// Creates an empty temporary file beside target; its name goes to tempPath (room
// bytes; for an unnamed file, the name under /proc that it is reached by). HFILE_ERROR
// when it cannot be made, or target may not be replaced.
HFILE CreateTempBeside(LPCSTR target, char* tempPath, size_t room);
// Flushes and closes file, then puts it in place of the target that CreateTempBeside was
// given. On failure the temporary file is removed and an earlier target is left as it was.
BOOL CommitTempFile(HFILE file, LPCSTR tempPath, LPCSTR target);
// Closes file and removes the temporary file.
void DiscardTempFile(HFILE file, LPCSTR tempPath);
