// SPDX-License-Identifier: MIT
// flic_frames IN.FLI FIRST.BMP: counts the frames of an FLI or FLC file by decoding them
// all, and writes the first one as a 256-colour BMP file. Prints "IN: N frames of WxH".
// Exit status: 0 done, 1 a file could not be read or written, 2 usage.
#include <cstdio>

#include <pixelwren-kit/pixelwren.h>
#include <pixelwren-kit/screen.h>

namespace {

int failed(const char* file, const char* why) {
    std::fprintf(stderr, "flic_frames: %s: %s\n", file, why);
    return 1;
}

// Decodes the frames after the first; gives how many there were.
int restOfFrames(FlicContext& flic) {
    int frames = 0;
    // PW_NO_DELAY: as fast as they decode, not at the flic's own speed.
    while (pwFlicPlayFrames(&flic, 1, PW_NO_DELAY) == 1) ++frames;
    return frames;
}

// Needs the kit started and the flic open; leaves the buffer it made free again.
int countAndWrite(const char* in, FlicContext& flic, const char* out) {
    const int16_t buffer = pwBufferCreate(flic.width, flic.height);
    if (buffer < 0) return failed(in, "is too large");
    pwBufferOpen(buffer);
    pwBufferColors();
    int status = 0;
    if (pwFlicPlayFrames(&flic, 1, PW_NO_DELAY) != 1) {
        status = failed(in, "holds no frame");
    } else if (pwMakeBmp(0, static_cast<int16_t>(flic.width - 1), 0, static_cast<int16_t>(flic.height - 1), 256,
                         out) != PW_OK) {
        status = failed(out, "cannot be written");
    } else {
        std::printf("%s: %d frames of %ux%u\n", in, 1 + restOfFrames(flic), flic.width, flic.height);
    }
    pwBufferClose();
    pwBufferFree(buffer);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: flic_frames IN.FLI FIRST.BMP\n", stderr);
        return 2;
    }
    PwScreen screen;
    screen.useHeadless();

    // Bind, palette, start: see docs/api.md for the order.
    HDC dc = GetDC(0);
    pwSetDC(dc);
    HPALETTE palette = pwDefaultPalette();
    pwRealize(palette);
    pwInit();

    int status = 0;
    FlicContext flic{};
    if (pwFlicOpen(argv[1], &flic) != PW_OK) {
        status = failed(argv[1], "cannot be read, or is not an FLI or FLC file");
    } else {
        status = countAndWrite(argv[1], flic, argv[2]);
        pwFlicClose(&flic);
    }

    pwShutdown();
    DeleteObject(palette);
    ReleaseDC(0, dc);
    return status;
}
