// SPDX-License-Identifier: MIT
// What a file's header tells beyond the window's Info box, for pwtool info: how many
// bits a pixel it stores and how its pixels are compressed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

struct HeaderFacts {
    uint32_t bitsPerPixel;
    const char* compression;  // "none", "RLE8", "deflate", ...
};

// The facts of the file in bytes, read by the core; none when it cannot read the header.
std::optional<HeaderFacts> headerFacts(const std::vector<uint8_t>& bytes);
