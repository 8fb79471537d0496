// Writing a file without risk to an earlier one: the bytes go to a temporary file in
// the target's folder, which replaces the target only once all of them were written.
#pragma once

#include <cstddef>

#include "winapi.h"

// Creates an empty temporary file beside target; its name goes to tempPath (room
// bytes). HFILE_ERROR when it cannot be made.
HFILE CreateTempBeside(LPCSTR target, char* tempPath, size_t room);
// Flushes and closes file, then renames tempPath over target. On failure the temporary
// file is removed and an earlier target is left as it was.
BOOL CommitTempFile(HFILE file, LPCSTR tempPath, LPCSTR target);
// Closes file and removes the temporary file.
void DiscardTempFile(HFILE file, LPCSTR tempPath);
