// SPDX-License-Identifier: MIT
// BMP: the header queries and the display from a file and from memory (every flag,
// dithering included), into buffers of
// a few sizes at a few cursors, then the writer with each colour count and a second
// display of what it wrote.
#include "fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::bindOnce();
    fuzz::Choices choose(data, size);
    const char* in = fuzz::inputFile(data, size);

    uint8_t header[kPwBmpHeaderSize];
    int16_t width, height;
    ColorTriple colors[256];
    pwBmpHeader(in, header);
    pwBmpSize(header, &width, &height);
    pwBmpPalette(in, colors);
    pwBmpTrueColors(in);

    fuzz::openBuffer(choose.next());
    fuzz::placeCursor(choose.next());
    pwShowBmp(in, static_cast<uint16_t>(choose.next() & 0x1F));
    fuzz::inputToMemory(data, size);
    pwShowBmp(in, static_cast<uint16_t>((choose.next() & 0x1F) | PW_FROM_MEMORY));

    static const int16_t counts[] = {256, 16, 2};
    const int16_t count = counts[choose.next() % 3];
    const int16_t right = static_cast<int16_t>(pwGetMaxX()), bottom = static_cast<int16_t>(pwGetMaxY());
    if (pwMakeBmp(0, right, 0, bottom, count, fuzz::outputFile()) == PW_OK) {
        pwMoveTo(0, 0);
        pwShowBmp(fuzz::outputFile(), PW_KEEP_PALETTE);
    }
    fuzz::freeBuffers();
    return 0;
}
