// SPDX-License-Identifier: MIT
// The flic format's entries in the registry: its signature and its reader and writer.
#include <memory>
#include <new>

#include "codec/codecs.h"
#include "flic/flic_decoder.h"
#include "flic/flic_encoder.h"
#include "flic/flic_format.h"
#include "flic/flic_header.h"

namespace pwcore {

pw_format flicKind(const uint8_t* head, size_t count) {
    const uint16_t type = flic::typeAt(head, count);
    if (type == flic::kFliType) return PW_FORMAT_FLI;
    if (type == flic::kFlcType || type == flic::kExtendedType) return PW_FORMAT_FLC;
    return PW_FORMAT_UNKNOWN;
}

std::unique_ptr<Decoder> makeFlicDecoder() { return std::unique_ptr<Decoder>(new (std::nothrow) flic::FlicDecoder); }

std::unique_ptr<Encoder> makeFlicEncoder(bool flc) {
    return std::unique_ptr<Encoder>(new (std::nothrow) flic::FlicEncoder(flc));
}

}  // namespace pwcore
