// SPDX-License-Identifier: MIT
#include "codecs.h"

namespace pwcore {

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
