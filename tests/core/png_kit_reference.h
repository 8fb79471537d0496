// SPDX-License-Identifier: MIT
// The kit's PNG writer, for the core's PNG tests to hold the core's writer against: its
// own header, in plain types, because the kit's names and the core's (PW_OK and the
// rest) cannot meet in one source file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace coretest {

// The file pwMakePng writes of a width x height picture of these values (top row first)
// in a buffer of its size, with a table of these colours from entry 0; empty when the
// kit refused.
std::vector<uint8_t> kitPngFile(uint32_t width, uint32_t height, const std::vector<uint8_t>& values,
                                const std::vector<std::array<uint8_t, 3>>& colours);

}  // namespace coretest
