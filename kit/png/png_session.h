// SPDX-License-Identifier: MIT
// The kit's one way to libpng: a read or a write session with the kit's limits and
// silent warnings, libpng's errors caught with their reasons, and what a session learns
// of a PNG before its pixels. Internal to kit/png.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>

#include "kit/core/byte_source.h"
#include "kit/core/placement.h"
#include "kit/core/pixelwren.h"

// Keeps the reason of a refusal for pwPngError ("" clears it).
void notePngError(const char* reason);

// A libpng context and its info record, as a read or a write holds them.
class PngContext {
public:
    PngContext(const PngContext&) = delete;
    PngContext& operator=(const PngContext&) = delete;
    bool ok() const { return png_ && info_; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

protected:
    PngContext() = default;
    ~PngContext() = default;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// A libpng read of the PNG that in gives; freed when it goes.
class PngReading : public PngContext {
public:
    explicit PngReading(ByteSource& in);
    ~PngReading();
};

// A libpng write whose bytes go to write(png, bytes, count), reaching user through
// png_get_io_ptr; freed when it goes.
class PngWriting : public PngContext {
public:
    PngWriting(png_rw_ptr write, void* user);
    ~PngWriting();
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

// Reads the rows of every pass into line; only inside guarded, after the transforms are
// set. Rows outside [p.firstRow, p.endRow) are read and dropped, and the last pass stops
// below p.endRow. For each row kept, prime(y) is called before the read of an interlaced
// pass that fills some of its pixels (to give the line the row as decoded so far), and
// take(y) after the read of every pass that filled it.
template <typename Prime, typename Take>
void readPngRows(const PngReading& reading, const PngFacts& facts, const Placement& p, uint8_t* line, Prime&& prime,
                 Take&& take) {
    png_structp png = reading.png();
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, reading.info());
    for (int pass = 0; pass < passes; ++pass) {
        const int32_t rows = pass + 1 < passes ? static_cast<int32_t>(facts.height) : p.endRow;
        for (int32_t y = 0; y < rows; ++y) {
            if (y < p.firstRow || y >= p.endRow) {
                png_read_row(png, nullptr, nullptr);
                continue;
            }
            const bool inPass = passes == 1 || PNG_ROW_IN_INTERLACE_PASS(y, pass);
            if (passes > 1 && inPass) prime(y);
            png_read_row(png, line, nullptr);
            if (inPass) take(y);
        }
    }
}
