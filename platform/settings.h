// Settings of the platform that tests and tools change.
#pragma once

#include <functional>
#include <string>

#include "winapi.h"

namespace platform {
// The folder GetSystemDirectory answers with; by default the running program's folder.
void setSystemDirectory(const std::string& folder);
// Replaces the steady clock behind GetTickCounter; an empty function restores it.
void setTickSource(std::function<DWORD()> source);
}  // namespace platform
