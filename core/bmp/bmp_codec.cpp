// SPDX-License-Identifier: MIT
// Placeholder until the bmp codec lands.
#include "codec/codecs.h"

namespace pwcore {
bool isBmp(const uint8_t*, size_t) { return false; }
std::unique_ptr<Decoder> makeBmpDecoder() { return nullptr; }
std::unique_ptr<Encoder> makeBmpEncoder() { return nullptr; }
}  // namespace pwcore
