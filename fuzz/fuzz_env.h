// SPDX-License-Identifier: MIT
// What every fuzz target shares: a headless screen and kit bound once, the input as a
// file and in the kit's I/O buffer, and buffers of a few sizes at a few cursors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/core/pixelwren.h"

namespace fuzz {

// Binds the kit to a headless window the first time; later calls do nothing.
void bindOnce();
// Writes the input to the target's scratch file and gives its path.
const char* inputFile(const uint8_t* data, size_t size);
// A second scratch path, for what the writers write.
const char* outputFile();
// Copies the input to the front of the kit's I/O buffer (the rest zero), for flag 4.
void inputToMemory(const uint8_t* data, size_t size);
// Makes and opens a buffer of one of a few sizes and loads its colours; gives its handle.
int16_t openBuffer(unsigned choice);
// Closes and frees every buffer.
void freeBuffers();
// Sets the graphics cursor negative, at zero, or past the buffer.
void placeCursor(unsigned choice);

// Reads the fuzzer's choices from the input's last bytes, so that the front stays a file.
class Choices {
public:
    Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    unsigned next() { return size_ ? data_[--size_] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace fuzz
