// PNG: the size and palette queries and the display from a file and from memory, into
// buffers of a few sizes at a few cursors, then the exact table, the writer and a second
// display of what it wrote.
#include "fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::bindOnce();
    fuzz::Choices choose(data, size);
    const char* in = fuzz::inputFile(data, size);

    int16_t width, height;
    ColorTriple colors[256];
    pwPngSize(in, &width, &height);
    pwPngPalette(in, colors);

    fuzz::openBuffer(choose.next());
    fuzz::placeCursor(choose.next());
    pwShowPng(in, static_cast<uint16_t>(choose.next() & 0x0F));
    fuzz::inputToMemory(data, size);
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
