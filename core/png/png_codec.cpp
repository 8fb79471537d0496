// SPDX-License-Identifier: MIT
// Placeholder until the png codec lands.
#include "codec/codecs.h"

namespace pwcore {
bool isPng(const uint8_t*, size_t) { return false; }
std::unique_ptr<Decoder> makePngDecoder() { return nullptr; }
std::unique_ptr<Encoder> makePngEncoder() { return nullptr; }
}  // namespace pwcore
