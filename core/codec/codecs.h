// SPDX-License-Identifier: MIT
// The formats the core knows: telling one from a file's first bytes, and making its
// decoder and encoder. Internal to the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "codec.h"

namespace pwcore {

// How many first bytes detectFormat looks at, at most.
constexpr size_t kSniffBytes = 16;
// The format whose signature starts these count bytes, or PW_FORMAT_UNKNOWN.
pw_format detectFormat(const uint8_t* head, size_t count);
// The format the first count bytes at head tell by the rule (pw_detect_rule in
// pixelwren/common.h): detectFormat's for PW_DETECT_READER; PW_FORMAT_UNKNOWN for a null
// head or a rule it does not know. Every layer that tells a file's format asks this.
pw_format sniffFormat(const uint8_t* head, size_t count, pw_detect_rule rule);
// nullptr for PW_FORMAT_UNKNOWN or no memory.
std::unique_ptr<Decoder> makeDecoder(pw_format format);
std::unique_ptr<Encoder> makeEncoder(pw_format format);

// Each format folder's own: its signature test over the first count bytes (at most
// kSniffBytes), its decoder and its encoder.
bool isBmp(const uint8_t* head, size_t count);
bool isPcx(const uint8_t* head, size_t count);
bool isPng(const uint8_t* head, size_t count);
bool isGif(const uint8_t* head, size_t count);
// PW_FORMAT_FLI, PW_FORMAT_FLC or PW_FORMAT_UNKNOWN.
pw_format flicKind(const uint8_t* head, size_t count);
std::unique_ptr<Decoder> makeBmpDecoder();
std::unique_ptr<Encoder> makeBmpEncoder();
std::unique_ptr<Decoder> makePcxDecoder();
std::unique_ptr<Encoder> makePcxEncoder();
std::unique_ptr<Decoder> makePngDecoder();
std::unique_ptr<Encoder> makePngEncoder();
std::unique_ptr<Decoder> makeGifDecoder();
std::unique_ptr<Encoder> makeGifEncoder();
std::unique_ptr<Decoder> makeFlicDecoder();
std::unique_ptr<Encoder> makeFlicEncoder(bool flc);

}  // namespace pwcore
