// SPDX-License-Identifier: MIT
// GIF in the core's registry: its signature, and its reader (gif_decoder.h) and writer
// (gif_encoder.cpp).
#include <cstring>
#include <new>

#include "codec/codecs.h"
#include "gif/gif_signature.h"
#include "gif/gif_decoder.h"

namespace pwcore {

bool isGif(const uint8_t* head, size_t count) {
    return gif::isSignature(head, count);
}

std::unique_ptr<Decoder> makeGifDecoder() { return std::unique_ptr<Decoder>(new (std::nothrow) GifDecoder); }

}  // namespace pwcore
