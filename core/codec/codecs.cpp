// SPDX-License-Identifier: MIT
#include "codecs.h"

#include "flic/flic_header.h"
#include "pcx/pcx_header.h"

namespace pwcore {

namespace {

// The kit's programs' rule: the same signatures, but a flic or a PCX file only with its
// whole header, and a PCX by the kit's looser test.
pw_format wholeHeaderFormat(const uint8_t* head, size_t count) {
    if (isPng(head, count)) return PW_FORMAT_PNG;
    if (isGif(head, count)) return PW_FORMAT_GIF;
    if (isBmp(head, count)) return PW_FORMAT_BMP;
    if (flic::startsWholeFlic(head, count)) return flicKind(head, count);
    if (pcx::startsKitPcx(head, count)) return PW_FORMAT_PCX;
    return PW_FORMAT_UNKNOWN;
}

}  // namespace

pw_format detectFormat(const uint8_t* head, size_t count) {
    // The strict signatures first: a PCX is told by little more than its first byte.
    if (isPng(head, count)) return PW_FORMAT_PNG;
    if (isGif(head, count)) return PW_FORMAT_GIF;
    if (isBmp(head, count)) return PW_FORMAT_BMP;
    const pw_format flic = flicKind(head, count);
    if (flic != PW_FORMAT_UNKNOWN) return flic;
    if (isPcx(head, count)) return PW_FORMAT_PCX;
    return PW_FORMAT_UNKNOWN;
}

pw_format sniffFormat(const uint8_t* head, size_t count, pw_detect_rule rule) {
    if (!head) return PW_FORMAT_UNKNOWN;
    switch (rule) {
    case PW_DETECT_READER: return detectFormat(head, count);
    case PW_DETECT_WHOLE_HEADER: return wholeHeaderFormat(head, count);
    }
    return PW_FORMAT_UNKNOWN;
}

std::unique_ptr<Decoder> makeDecoder(pw_format format) {
    switch (format) {
    case PW_FORMAT_BMP: return makeBmpDecoder();
    case PW_FORMAT_PCX: return makePcxDecoder();
    case PW_FORMAT_PNG: return makePngDecoder();
    case PW_FORMAT_GIF: return makeGifDecoder();
    case PW_FORMAT_FLI:
    case PW_FORMAT_FLC: return makeFlicDecoder();
    default: return nullptr;
    }
}

std::unique_ptr<Encoder> makeEncoder(pw_format format) {
    switch (format) {
    case PW_FORMAT_BMP: return makeBmpEncoder();
    case PW_FORMAT_PCX: return makePcxEncoder();
    case PW_FORMAT_PNG: return makePngEncoder();
    case PW_FORMAT_GIF: return makeGifEncoder();
    case PW_FORMAT_FLI: return makeFlicEncoder(false);
    case PW_FORMAT_FLC: return makeFlicEncoder(true);
    default: return nullptr;
    }
}

}  // namespace pwcore
