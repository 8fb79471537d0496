// SPDX-License-Identifier: MIT
// PCX: the header queries and the display from a file and from memory (every flag,
// dithering included), into buffers of
// a few sizes at a few cursors, then the writer and a second display of what it wrote.
#include "fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::bindOnce();
    fuzz::Choices choose(data, size);
    const char* in = fuzz::inputFile(data, size);

    PcxHeader header;
    int16_t minx, maxx, miny, maxy;
    ColorTriple colors[256];
    pwPcxHeader(in, &header);
    pwPcxExtents(&header, &minx, &maxx, &miny, &maxy);
    pwPcxPalette(in, colors);
    pwPcxTrueColors(&header);

    fuzz::openBuffer(choose.next());
    fuzz::placeCursor(choose.next());
    pwShowPcx(in, static_cast<uint16_t>(choose.next() & 0x1F));
    fuzz::inputToMemory(data, size);
    pwShowPcx(in, static_cast<uint16_t>((choose.next() & 0x1F) | PW_FROM_MEMORY));

    // What the decoder drew goes out through the writer and back in.
    const int16_t right = static_cast<int16_t>(pwGetMaxX()), bottom = static_cast<int16_t>(pwGetMaxY());
    if (pwMakePcx(0, right, 0, bottom, fuzz::outputFile()) == PW_OK) {
        pwMoveTo(0, 0);
        pwShowPcx(fuzz::outputFile(), PW_KEEP_PALETTE);
    }
    fuzz::freeBuffers();
    return 0;
}
