// SPDX-License-Identifier: MIT
// Writing a region of the active buffer as an indexed PNG: the picture's own values (the
// buffer's value - first) at the fewest bits that hold the highest one used (1, 2, 4 or
// 8), with a PLTE of that many entries, the table's colours; the rows filtered and
// deflated by the core's own PNG assembly (core/png/png_assemble.cpp), which tells the
// ways it chooses from now.
//
// The library and its settings, measured on the benchmark's 1024 x 768 pictures at 8 bits
// (bench/workloads.cpp: photo-like with 256 colours, flat with 200), best of 7 on one
// machine, zlib 1.2.13, each file against Pillow 9.4's default save of the same picture:
//
//                                        photo                  flat
//   Pillow save() (zlib 6, no filter)    24.4 ms  752,544 B     6.1 ms  8,133 B
//   libpng 1.6.39, zlib runs, Up          8.9 ms  534,966 B     1.6 ms  4,851 B
//   libspng 0.7.3, zlib runs, Up          9.3 ms  534,966 B     2.2 ms  4,851 B
//   libpng, zlib 1, Up                   16.5 ms  572,613 B     1.6 ms  9,422 B
//   libpng, zlib 6, no filter            21.4 ms  752,486 B     5.2 ms  8,133 B
//
// These measurements chose libpng and zlib's run matching at first; the core's assembly
// keeps the run matching where a sample of the rows shows it best and writes the rest
// with libdeflate. Then: only zlib's run matching (Z_RLE) over rows filtered Up writes both pictures in under
// half Pillow's time and smaller than Pillow does; libpng does it faster than libspng
// (whose Up filter is the slower), so the kit uses libpng. Runs do badly where a picture
// repeats at a distance, as a dither does (16 levels of ordered dither: 172 KB with runs,
// Pillow 53 KB): a sample of the rows is written both ways, runs and Pillow's own
// settings, and the picture takes whichever wrote the sample smaller.
#include <cstdint>

#include "kit/core/exact_pixels.h"
#include "kit/core/file_writer.h"
#include "png/png_assemble.h"
#include "png/png_indexed_layout.h"
#include "png_session.h"

namespace {

using pwcore::IndexedPngLayout;

// The picture to write: a region of the active buffer and its own colours.
struct PngPicture {
    int16_t minx, miny;
    uint8_t first;  // the file's value is the buffer's minus first
    IndexedPngLayout layout;
    const PwColorTable* table;
};

// Values past the table's colours (drawn by other means) are written black.
void fillPlte(const PngPicture& p, uint8_t (&plte)[3 * 256]) {
    for (uint16_t i = 0; i < p.layout.entries && i < p.table->count; ++i) {
        const ColorTriple& c = p.table->colors[i];
        plte[3 * i] = c.red;
        plte[3 * i + 1] = c.green;
        plte[3 * i + 2] = c.blue;
    }
}

const uint8_t* rowAt(const void* user, uint32_t y) {
    const PngPicture& p = *static_cast<const PngPicture*>(user);
    const uint8_t* row = pwBufferRow(p.miny + static_cast<int32_t>(y)) + p.minx;
    const auto rebase = static_cast<uint8_t>(-p.first);
    if (!rebase) return row;
    rebasePixels(row, p.layout.width, rebase, pwState.lineBuffer);
    return static_cast<const uint8_t*>(pwState.lineBuffer);
}

bool toFile(void* user, const uint8_t* bytes, size_t count) {
    auto* out = static_cast<FileWriter*>(user);
    out->put(bytes, count);
    return out->ok();
}

bool encodePng(const PngPicture& p, FileWriter& out) {
    uint8_t plte[3 * 256] = {};
    fillPlte(p, plte);
    const pwcore::PngPicture picture{p.layout.width, p.layout.height, static_cast<uint8_t>(p.layout.bits), 3, plte,
                                     p.layout.entries};
    switch (pwcore::writePngFile(picture, rowAt, &p, 0, toFile, &out)) {
        case pwcore::PngWritten::ok: return true;
        case pwcore::PngWritten::noMemory: notePngError("not enough memory to compress the picture"); return false;
        case pwcore::PngWritten::writeFailed: break;
    }
    notePngError("writing failed");
    return false;
}

}  // namespace

int16_t pwMakePng(int16_t minx, int16_t maxx, int16_t miny, int16_t maxy, const PwColorTable* table,
                  const char* path) {
    notePngError("");
    if (!path || !usableColorTable(table) || !regionInActiveBuffer(minx, maxx, miny, maxy)) return PW_MAKE_FAILED;
    const auto first = static_cast<uint8_t>(table->first);
    const uint8_t highest = highestFileValue(minx, maxx, miny, maxy, first);
    const PngPicture p{minx, miny, first,
                       pwcore::indexedPngLayout(static_cast<uint32_t>(maxx - minx + 1),
                                                static_cast<uint32_t>(maxy - miny + 1), highest),
                       table};
    FileWriter out(path);
    if (!out.ok() || !encodePng(p, out)) return PW_MAKE_FAILED;
    if (out.commit()) return PW_OK;
    return PW_MAKE_FAILED;
}
