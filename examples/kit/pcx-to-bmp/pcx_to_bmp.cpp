// SPDX-License-Identifier: MIT
// pcx_to_bmp IN.PCX OUT.BMP: a PCX picture written as a BMP file, with 256 colours or
// the 16 of a 16-colour file. The kit runs on the headless screen, so nothing is shown.
// Exit status: 0 done, 1 a file could not be read or written, 2 usage.
#include <cstdio>

#include <pixelwren-kit/pixelwren.h>
#include <pixelwren-kit/screen.h>

namespace {

int failed(const char* file, const char* why) {
    std::fprintf(stderr, "pcx_to_bmp: %s: %s\n", file, why);
    return 1;
}

// Needs the kit started; leaves the buffer it made free again.
int convert(const char* in, const char* out) {
    PcxHeader header;
    if (pwPcxHeader(in, &header) != PW_OK) return failed(in, "cannot be read, or is not a PCX file");
    int16_t minx, maxx, miny, maxy;
    pwPcxExtents(&header, &minx, &maxx, &miny, &maxy);
    const auto width = static_cast<int16_t>(maxx - minx + 1);
    const auto height = static_cast<int16_t>(maxy - miny + 1);

    // A buffer of the picture's size, made the active one, with the kit's colours.
    const int16_t buffer = pwBufferCreate(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    if (buffer < 0) return failed(in, "is too large");
    pwBufferOpen(buffer);
    pwBufferColors();

    // The picture at the buffer's top-left corner, whatever window its header names.
    pwMoveTo(0, 0);
    int status = 0;
    if (pwShowPcx(in, PW_AT_CURSOR) != PW_OK) {
        status = failed(in, "cannot be shown");
    } else {
        ColorTriple colors[256];
        const int16_t count = pwPcxPalette(in, colors) == 16 ? 16 : 256;
        if (pwMakeBmp(0, static_cast<int16_t>(width - 1), 0, static_cast<int16_t>(height - 1), count, out) != PW_OK)
            status = failed(out, "cannot be written");
    }
    pwBufferClose();
    pwBufferFree(buffer);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: pcx_to_bmp IN.PCX OUT.BMP\n", stderr);
        return 2;
    }
    PwScreen screen;
    screen.useHeadless();

    // The calls go in this order: bind a device context (the screen's will do without a
    // window), realize the kit's palette in it, start the kit.
    HDC dc = GetDC(0);
    pwSetDC(dc);
    HPALETTE palette = pwDefaultPalette();
    pwRealize(palette);
    pwInit();

    const int status = convert(argv[1], argv[2]);

    pwShutdown();
    DeleteObject(palette);
    ReleaseDC(0, dc);
    return status;
}
