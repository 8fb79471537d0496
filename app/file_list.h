// SPDX-License-Identifier: MIT
// The files named on the command line or dropped on the window: one of them is the
// current one, and Page Down and Page Up step through the others.
#pragma once

#include <string>
#include <vector>

#include "commands.h"

// Opens a file as the Open of its format's menu does, the format told by its content;
// a file of none of the formats, or one that cannot be read, gets a stop box of its own.
CommandResult OpenByContent(const std::string& path);

// A new list, its file at current the current one (not opened yet).
void SetFileList(std::vector<std::string> files, size_t current = 0);
// The list for the files named on the command line or dropped: one file brings the other
// files of its folder that the program opens, it the current one; a folder brings those
// of its own, the first the current one; several files stay as named.
void BrowseFiles(const std::vector<std::string>& named);
// Opens the file `step` places on from the current one, going round at the ends; step 0
// opens the current one. Does nothing (an empty Done result) for an empty list, or for a
// step away from the only file.
CommandResult OpenListedFile(int step);

// The order a file manager shows names in: letters without regard to case, a run of
// digits by its value ("a2" before "a10"); names equal so are told apart by their bytes.
bool ComesBeforeInNameOrder(const std::string& a, const std::string& b);
// The files of the folder that the program opens (by their content), hidden ones left
// out, in name order, as full paths.
std::vector<std::string> OpenableFilesIn(const std::string& folder);
