// The kit's one way to libpng: a read or a write session with the kit's limits and
// silent warnings, libpng's errors caught with their reasons, and what a session learns
// of a PNG before its pixels. Internal to kit/png.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>

#include "kit/core/byte_source.h"
#include "kit/core/pixelwren.h"

// Keeps the reason of a refusal for pwPngError ("" clears it).
void notePngError(const char* reason);

// A libpng read of the PNG that in gives; freed when it goes.
class PngReading {
public:
    explicit PngReading(ByteSource& in);
    ~PngReading();
    PngReading(const PngReading&) = delete;
    PngReading& operator=(const PngReading&) = delete;
    bool ok() const { return png_ && info_; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// A libpng write whose bytes go to write(png, bytes, count), reaching user through
// png_get_io_ptr; freed when it goes.
class PngWriting {
public:
    PngWriting(png_rw_ptr write, void* user);
    ~PngWriting();
    PngWriting(const PngWriting&) = delete;
    PngWriting& operator=(const PngWriting&) = delete;
    bool ok() const { return png_ && info_; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// Runs steps() with libpng's errors caught: its result, or failure when libpng gave up
// (its reason kept for pwPngError). libpng leaves steps and all it calls by longjmp, so
// none of them may hold an object that needs its destructor run.
template <typename Steps>
int16_t guarded(png_structp png, int16_t failure, Steps&& steps) {
    if (setjmp(png_jmpbuf(png))) return failure;
    return steps();
}

// What the chunks before the pixels say.
struct PngFacts {
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    bool interlaced = false;
    uint16_t entries = 0;  // of the PLTE
    ColorTriple palette[256] = {};
    bool indexed() const { return colorType == PNG_COLOR_TYPE_PALETTE; }
};

// Reads the signature and the chunks up to the pixels; only inside guarded.
void readPngFacts(const PngReading& reading, PngFacts& facts);
