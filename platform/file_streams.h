// SPDX-License-Identifier: MIT
// What the platform's own files need of the file calls' buffering. Internal to platform/.
#pragma once

#include "winapi.h"

// Makes an open descriptor a handle of the file calls.
HFILE AdoptHandle(int fd);
// Puts every byte written so far on disk; FALSE if any of them could not be.
BOOL FlushHandle(HFILE file);
// Keeps the system's reason (an errno value) for a file call that failed, for
// platform::lastFileError().
void NoteFileError(int error);
