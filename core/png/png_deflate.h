// SPDX-License-Identifier: MIT
// The zlib streams of a PNG's filtered rows, whole-buffer: zlib itself, with its level,
// strategy and memory level, or libdeflate, which at the same job is faster and often
// smaller (its levels above 9 search harder than zlib can). Internal to core/png.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pwcore {

struct PngDeflate {
    bool libdeflate;
    int level;
    int strategy;  // zlib's Z_ strategy; libdeflate has none
    int memLevel;
};

// Compresses in[0, n) into out (its size set to the stream's); false when there was no
// memory for it. A stream that would be longer than most bytes is given up as soon as it
// is (a trial that has already lost), out left empty.
bool deflatePng(const uint8_t* in, size_t n, const PngDeflate& how, std::vector<uint8_t>& out,
                size_t most = SIZE_MAX);

}  // namespace pwcore
