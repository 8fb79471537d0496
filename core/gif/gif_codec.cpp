// SPDX-License-Identifier: MIT
// Placeholder until the gif codec lands.
#include "codec/codecs.h"

namespace pwcore {
bool isGif(const uint8_t*, size_t) { return false; }
std::unique_ptr<Decoder> makeGifDecoder() { return nullptr; }
std::unique_ptr<Encoder> makeGifEncoder() { return nullptr; }
}  // namespace pwcore
