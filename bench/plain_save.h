// SPDX-License-Identifier: MIT
// What the system alone takes to save bytes as a writer saves them: the floor that the
// writers and pwtool's frames are quoted against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pwbench {

// The whole of a file; empty when it cannot be read.
std::vector<uint8_t> fileBytes(const std::string& path);

// How a floor saves a file's bytes at target; false when it could not.
using SaveBytes = bool (*)(const std::vector<uint8_t>& bytes, const std::string& target);

// A new file beside target, writes of 64 KiB, close, rename over target.
bool saveBytesPlainly(const std::vector<uint8_t>& bytes, const std::string& target);

// The same bytes through the kit's own safe save, as its writers make it (the target's
// kind, links, mode and owner looked at, an unnamed file, one large write, linked and
// renamed over the target), without a picture to encode: how much of a writer's time
// that save takes.
bool saveBytesSafely(const std::vector<uint8_t>& bytes, const std::string& target);

}  // namespace pwbench
