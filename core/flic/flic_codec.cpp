// SPDX-License-Identifier: MIT
// Placeholder until the flic codec lands.
#include "codec/codecs.h"

namespace pwcore {
pw_format flicKind(const uint8_t*, size_t) { return PW_FORMAT_UNKNOWN; }
std::unique_ptr<Decoder> makeFlicDecoder() { return nullptr; }
std::unique_ptr<Encoder> makeFlicEncoder(bool) { return nullptr; }
}  // namespace pwcore
