// SPDX-License-Identifier: MIT
// A writer of deep-colour flics for tests (15, 16 and 24 bits a pixel, the plain and the
// extended FLC types): pictures in the file's own pixel bytes, encoded by each deep chunk
// kind, and one animation that holds them all with the chunks a reader passes over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flic_writer.h"

namespace pwtest::deepflic {

using flic::Bytes;

constexpr uint16_t kExtended = 0xAF44;

// A picture as a deep flic stores it: 2 bytes a pixel (a little-endian word) or 3 (blue,
// green, red), rows top first, no padding.
struct Picture {
    uint16_t width = 0, height = 0;
    uint32_t bytesPerPixel = 3;
    Bytes pixels;
};

// A picture of few distinct pixels, so that runs of equal ones are common, from a seed.
Picture patterned(uint16_t width, uint16_t height, uint32_t bytesPerPixel, uint32_t seed);
// The picture with a few of its pixels changed, so that a delta skips lines and columns.
Picture touched(const Picture& from, uint32_t seed);
Picture black(uint16_t width, uint16_t height, uint32_t bytesPerPixel);

// The 128-byte header with this type and depth; speed in milliseconds.
Bytes header(uint16_t type, uint16_t depth, uint16_t frames, uint16_t width, uint16_t height, uint32_t speed);

// Sub-chunk data. literal: rows of an odd width padded by one pixel (types 16 and 26);
// byteRuns: runs of bytes (15); pixelRuns: runs of pixels (25); delta: the pixels that
// differ from before (7 and 27), unchanged lines skipped.
Bytes literal(const Picture& p);
Bytes byteRuns(const Picture& p);
Bytes pixelRuns(const Picture& p);
Bytes delta(const Picture& before, const Picture& after);

// The frames of one deep flic that uses every chunk kind a deep flic holds: a prefix
// chunk, a stamp (18), a palette (4), an unknown sub-chunk and a frame-level chunk of
// another type passed over; pictures drawn by chunks 15, 7, 16, 25, 27, 26, 13 and 7.
struct Animation {
    Bytes file;
    std::vector<Picture> frames;  // as the file's pixels stand after each frame
};
Animation everyChunkKind(uint16_t type, uint16_t depth, uint16_t width, uint16_t height);

}  // namespace pwtest::deepflic
