// SPDX-License-Identifier: MIT
// Little-endian numbers from bytes already in memory, as every format the kit reads
// stores them. Internal to the kit.
#pragma once

#include <cstdint>

inline uint16_t loadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t loadLe32(const uint8_t* p) { return loadLe16(p) | (uint32_t{loadLe16(p + 2)} << 16); }
