// SPDX-License-Identifier: MIT
// An input read once: a file, a FIFO or standard input, its bytes kept in memory so
// that the core's reader decodes them from there and nothing opens the input again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the first bytes make of a file, as the window's Open tells it by content.
enum class InputKind { Bmp, Pcx, Flic, Png, Unknown };  // a GIF: gif_input.h

// Reads IN ("-": standard input) whole into bytes; false, with why, when it cannot be.
bool readInput(const std::string& in, std::vector<uint8_t>& bytes, std::string& why);
// The same; unopened tells whether IN could not be opened at all (then why is the
// system's reason).
bool readInput(const std::string& in, std::vector<uint8_t>& bytes, std::string& why, bool& unopened);
// The kind the bytes begin as; why, when they are none the tool reads.
InputKind kindOfBytes(const std::vector<uint8_t>& bytes, std::string& why);
