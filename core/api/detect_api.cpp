// SPDX-License-Identifier: MIT
// pw_format_detect: the core's sniffer of formats, for callers that tell a file's format
// before, or without, opening a reader.
#include "codec/codecs.h"
#include "pixelwren/common.h"

extern "C" {

PW_API pw_format pw_format_detect(const void* bytes, size_t size, pw_detect_rule rule) {
    return pwcore::sniffFormat(static_cast<const uint8_t*>(bytes), size, rule);
}

}  // extern "C"
