// SPDX-License-Identifier: MIT
// Placeholder until the pcx codec lands.
#include "codec/codecs.h"

namespace pwcore {
bool isPcx(const uint8_t*, size_t) { return false; }
std::unique_ptr<Decoder> makePcxDecoder() { return nullptr; }
std::unique_ptr<Encoder> makePcxEncoder() { return nullptr; }
}  // namespace pwcore
