// SPDX-License-Identifier: MIT
// PNG: the size and palette queries and the display from a file and from memory, into
// buffers of a few sizes at a few cursors, then the exact table, the writer and a second
// display of what it wrote.
#include <zlib.h>

#include <vector>

#include "fuzz_env.h"

namespace {

// libpng refuses a chunk whose CRC is wrong, and a mutation seldom keeps one right: most
// inputs have their chunks' CRCs mended first, so that the fuzzer gets past them to the
// pixels. The rest reach the CRC checks as they are.
std::vector<uint8_t> withMendedCrcs(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(data, data + size);
    for (size_t at = 8; at + 12 <= out.size();) {
        const uint8_t* chunk = out.data() + at;
        const uint32_t length = uint32_t{chunk[0]} << 24 | uint32_t{chunk[1]} << 16 | uint32_t{chunk[2]} << 8 | chunk[3];
        if (length > out.size() - at - 12) break;
        const auto crc = static_cast<uint32_t>(crc32(0, chunk + 4, length + 4));
        for (int k = 0; k < 4; ++k) out[at + 8 + length + size_t(k)] = static_cast<uint8_t>(crc >> (24 - 8 * k));
        at += 12 + length;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::bindOnce();
    fuzz::Choices choose(data, size);
    const std::vector<uint8_t> bytes = choose.next() % 4 ? withMendedCrcs(data, size) : std::vector<uint8_t>(data, data + size);
    const char* in = fuzz::inputFile(bytes.data(), bytes.size());

    int16_t width, height;
    ColorTriple colors[256];
    pwPngSize(in, &width, &height);
    pwPngPalette(in, colors);
    pwPngTrueColors(in);

    fuzz::openBuffer(choose.next());
    fuzz::placeCursor(choose.next());
    pwShowPng(in, static_cast<uint16_t>(choose.next() & 0x0F));
    fuzz::inputToMemory(bytes.data(), bytes.size());
    pwShowPng(in, static_cast<uint16_t>((choose.next() & 0x0F) | PW_FROM_MEMORY));

    // What the decoder drew goes out in its own colours and back in.
    PwColorTable table;
    const int16_t right = static_cast<int16_t>(pwGetMaxX()), bottom = static_cast<int16_t>(pwGetMaxY());
    if (pwShownColors(&table) == PW_OK && pwMakePng(0, right, 0, bottom, &table, fuzz::outputFile()) == PW_OK) {
        pwMoveTo(0, 0);
        pwShowPng(fuzz::outputFile(), PW_NO_REDUCTION);
    }
    fuzz::freeBuffers();
    return 0;
}
