// SPDX-License-Identifier: MIT
// The kit's flic player and writer, for the core's flic tests to compare against. The
// kit's names clash with the core's, so this header shows neither: only bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace kitflic {

struct Frame {
    std::vector<uint8_t> pixels;  // width x height indices, top row first
    std::vector<uint8_t> rgb;     // three bytes a colour: 256 colours decoded, as many as given to write
};

// Up to count frames of the file's bytes as the kit's player decodes them with the flic's
// own values (no colour reduction): the pixels and the player's whole palette after each.
std::vector<Frame> decode(const std::vector<uint8_t>& bytes, uint16_t width, uint16_t height, unsigned count);
// The file that the kit's writer makes of these frames, or nothing when it refuses them.
std::vector<uint8_t> write(const std::vector<Frame>& frames, uint16_t width, uint16_t height, bool flc,
                           bool roundColors, uint32_t delayMs);

}  // namespace kitflic
