// SPDX-License-Identifier: MIT
#include "header_facts.h"

#include <pixelwren/pixelwren.h>

#include <memory>

#include "../core/bmp/bmp_format.h"

namespace {

// Has the core's reader tell a file's format and bits a pixel, then names the compression: from
// raw header bytes for BMP and PCX, from the format alone for the rest. The reader must succeed
// first, since its format picks the branch. Words are little-endian, and one running past the end
// reads as 0.
uint32_t word32(const std::vector<uint8_t>& bytes, size_t at) {
    if (bytes.size() < at + 4) return 0;
    // The top byte is widened first, as shifting an int by 24 could reach its sign bit.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t{bytes[at + 3]} << 24);
}

// A BMP's compression word; the short (OS/2 1.x) header has none.
const char* bmpCompression(const std::vector<uint8_t>& bytes) {
    // The info header opens with its own size, which tells the short form before a compression
    // word is looked for.
    if (word32(bytes, pwcore::kBmpFileHeaderSize) == pwcore::kBmpShortInfoSize) return "none";
    const uint32_t compression = word32(bytes, pwcore::kBmpCompressionAt);
    if (pwcore::bmpHasBitfields(compression)) return "bit fields";
    switch (compression) {
        case pwcore::kBmpPlain: return "none";
        case pwcore::kBmpRle8: return "RLE8";
        case pwcore::kBmpRle4: return "RLE4";
        case pwcore::kBmpJpeg: return "JPEG";
        case pwcore::kBmpPng: return "PNG";
        default: return "unknown";
    }
}

const char* compressionOf(const std::vector<uint8_t>& bytes, pw_format format) {
    switch (format) {
        case PW_FORMAT_BMP: return bmpCompression(bytes);
        // Byte 2 is the PCX encoding flag, 1 for run-length.
        case PW_FORMAT_PCX: return bytes.size() > 2 && bytes[2] == 1 ? "run-length" : "none";
        case PW_FORMAT_PNG: return "deflate";
        case PW_FORMAT_GIF: return "LZW";
        case PW_FORMAT_FLI:
        case PW_FORMAT_FLC: return "run-length and delta";
        default: return "unknown";
    }
}

struct ReaderFree {
    void operator()(pw_reader* reader) const { pw_reader_free(reader); }
};

}  // namespace

std::optional<HeaderFacts> headerFacts(const std::vector<uint8_t>& bytes) {
    pw_reader* made = nullptr;
    if (pw_reader_create(&made) != PW_OK) return std::nullopt;
    // Owned from here, so every return below frees the reader.
    const std::unique_ptr<pw_reader, ReaderFree> reader(made);
    pw_info info{};
    if (pw_reader_set_memory(made, bytes.data(), bytes.size()) != PW_OK || pw_reader_info(made, &info) != PW_OK)
        return std::nullopt;
    // The compression text is a string literal, so it outlives bytes and reader.
    return HeaderFacts{info.bits_per_pixel, compressionOf(bytes, info.format)};
}
