// SPDX-License-Identifier: MIT
#include "png/png_header.h"

namespace pwcore {

namespace {

// libpng leaves this by longjmp: nothing in it needs a destructor.
bool readInfo(png_structp png, png_infop info) {
    // onError jumps back here, so the jump point must be set before png_read_info runs, and it
    // holds only while this function is active.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

}  // namespace

bool readPngHeader(PngReading& reading, PngHeader& header) {
    png_structp png = reading.png();
    png_infop info = reading.info();
    // On failure the header keeps the values it came with.
    if (!readInfo(png, info)) return false;
    png_uint_32 width = 0, height = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &header.depth, &header.colorType, &interlace, nullptr, nullptr);
    header.width = width;
    header.height = height;
    header.interlaced = interlace != PNG_INTERLACE_NONE;
    header.channels = png_get_channels(png, info);
    return true;
}

uint32_t readPngPlte(const PngReading& reading, pw_color* colors) {
    png_colorp plte = nullptr;
    int entries = 0;
    if (png_get_PLTE(reading.png(), reading.info(), &plte, &entries) == 0 || entries < 0) return 0;
    // Callers pass room for 256 colours, so the copy must not go past that.
    if (entries > 256) entries = 256;
    for (int i = 0; i < entries; ++i) colors[i] = {plte[i].red, plte[i].green, plte[i].blue};
    return static_cast<uint32_t>(entries);
}

void askForPngValues(png_structp png, const PngHeader& header) {
    // Packing spreads the values without scaling them: at 4 bits the byte 0x3A becomes 3 and 10,
    // still usable as indices.
    if (header.depth < 8) png_set_packing(png);
    if (header.depth == 16) png_set_strip_16(png);
}

void askForPngRgb(png_structp png) {
    // Expanding turns tRNS into an alpha channel, which the strip below removes again, leaving
    // three bytes a pixel.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
}

}  // namespace pwcore
