// What the system alone takes to save bytes as a writer saves them: the floor that the
// writers and pwtool's frames are quoted against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pwbench {

// A new file beside target, writes of 64 KiB, close, rename over target.
bool saveBytesPlainly(const std::vector<uint8_t>& bytes, const std::string& target);

}  // namespace pwbench
